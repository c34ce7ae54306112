#include "output/device_read.h"

// Provided by ThreadSanitizer's runtime when it is linked in; null otherwise.
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line) __attribute__((weak));
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line) __attribute__((weak));

namespace modplayer {

DeviceReadScope::DeviceReadScope() {
    if (AnnotateIgnoreReadsBegin != nullptr) AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
}

DeviceReadScope::~DeviceReadScope() {
    if (AnnotateIgnoreReadsEnd != nullptr) AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
}

}  // namespace modplayer
