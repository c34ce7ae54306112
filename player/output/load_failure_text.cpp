/*
 * Turns each load failure into the short text a user is shown, one fixed string per enumerator;
 * every text is a string literal, so the caller has nothing to free.
 */
#include "output/load_failure_text.h"

namespace modplayer {

const char* DescribeLoadFailure(LoadFailure failure) {
    switch (failure) {
        case LoadFailure::none: return "loaded";
        case LoadFailure::cannotOpen: return "cannot open";
        case LoadFailure::notXmModule: return "not an XM module";
        case LoadFailure::truncatedHeader: return "truncated header: the file ends inside the module header";
        case LoadFailure::badPattern: return "bad pattern: with data, it has 0 rows or more than 256";
        case LoadFailure::badInstrument: return "bad instrument: more than 16 samples or sample headers over 40 bytes";
        case LoadFailure::sampleTooLong: return "sample too long: 4194304 frames or more";
        case LoadFailure::overMemoryBudget:
            return "over the memory budget: the song needs more memory than the player allows";
    }
    // Reached only by a value outside the listed enumerators, such as one cast in from a wider
    // integer.
    return "cannot be loaded";
}

}  // namespace modplayer
