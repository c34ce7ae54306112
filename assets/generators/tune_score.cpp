/*
 * Supplies the tune's score as one text in the format score.h describes; tune.cpp hands it to
 * ParseScore with the channel layout drums, bass, lead, chords. The bars come first, and the ten
 * patterns after them refer to bars by name, each row listing four bars for one channel. The
 * module's order list plays pattern 3 twice and pattern 8 before 7, so pattern numbers here are
 * not play order. A channel or instrument named here must match a name in that layout or in
 * TuneInstrumentNumber's table.
 */
#include "tune_score.h"

namespace assets {

// A minor, four rows to the beat, sixteen to the bar. The progression of the
// main theme is Am F C G; the answer runs F G Em Am, the variation Dm Am F E
// and the break Am F Dm E. Drums share one channel: the hi-hat falls between
// kick and snare, so no hit has to wait for another.
const char* TuneScore() {
    // Every bar holds exactly 16 steps and every pattern row four bars or dashes. Drum bars name
    // the instrument "-", which TuneInstrumentNumber maps to 0, because k, s, h and c choose their
    // own instrument. In the chord bars the effect 0 parameters are the arpeggio's semitone
    // offsets: A3:037 adds 3 and 7 for A, C, E, and G3:059 adds 5 and 9 for G, C, E. A bass step
    // such as F2:308 carries no instrument, so it glides from the sounding A2 at speed 08, and the
    // following ~ keeps that glide for another step.
    return R"score(
# ---------------------------------------------------------------- drums
bar hatsSoft   -  .  .  h@14 .  .  .  h@16 .  .  .  h@18 .  .  .  h@22 .
bar hatsMore   -  .  .  h@22 .  h@12 .  h@24 .  .  .  h@26 .  h@14 .  h@28 h@16
bar hatsKicks  -  k@36 . h@28 . k@40 . h@30 .  k@44 . h@32 .  k@48 . h@34 h@30
bar four       -  k  .  h  .  k  .  h  .  k  .  h  .  k  .  h  h@20
bar fourFill   -  k  .  h  .  k  .  h  .  k  .  h  .  s@40 s@48 s@56 s@64
bar crashBeat  -  c  .  .  .  s  .  h  .  k  .  h  k  s  .  h  .
bar beat       -  k  .  h  .  s  .  h  .  k  .  h  k  s  .  h  .
bar beatBusy   -  k  .  h  h@20 s  .  h  .  k  .  h  k  s  .  h  s@24
bar fill       -  k  .  h  .  s  .  h  .  k  .  s@36 s@42 s@48 s@54 s@60 s@64
bar fillBusy   -  k  .  h  s@28 s  .  h  s@32 k  .  s  .  s@48 s  s@56 s
bar rollBuild  -  k  .  h  .  s@32 . s@36 . s@40 s@36 s@44 s@40 s@48 s@52 s@58 s@64
bar hatsBreak  -  .  .  h@20 .  .  .  h@22 .  .  .  h@24 .  .  .  h@28 h@20
bar rollBreak  -  s@14 . s@18 . s@22 . s@26 . s@30 s@28 s@34 s@38 s@44 s@50 s@56 s@64
bar kicksOnly  -  k  .  .  .  k@56 . .  .  k@48 . .  .  k@40 . .  .
bar lastKick   -  k@44 . . . .  .  .  .  .  .  .  .  .  .  .  .

# ---------------------------------------------------------------- bass
bar bassRest   bass  ^ . . . . . . . . . . . . . . .
bar bassWakeG  bass  G2@24 . . . . . . . G2@32 . . . G2@40 . G2@48 .
bar quarterAm  bass  A2 . . . A2 . . . A2 . . . A2 . . .
bar quarterF   bass  F2 . . . F2 . . . F2 . . . F2 . . .
bar quarterC   bass  C3 . . . C3 . . . C3 . . . C3 . . .
bar quarterG   bass  G2 . . . G2 . . . G2 . . . G2 . G2 G3
bar octaveAm   bass  A2 . A3 . A2 . A3 . A2 . A3 . A2 A2 A3 .
bar octaveF    bass  F2 . F3 . F2 . F3 . F2 . F3 . F2 F2 F3 .
bar octaveC    bass  C2 . C3 . C2 . C3 . C2 . C3 . C2 C2 C3 .
bar octaveG    bass  G2 . G3 . G2 . G3 . G2 . G3 . G2 G2 G3 .
bar grooveAm   bass  A2 . A2 A3 . A2 A3 . A2 . A2 A3 . A2 A3 .
bar grooveAmF  bass  A2 . A2 A3 . A2 A3 . A2 . A2 A3 . A2 F2:308 ~
bar grooveF    bass  F2 . F2 F3 . F2 F3 . F2 . F2 F3 . F2 G2:306 ~
bar grooveFC   bass  F2 . F2 F3 . F2 F3 . F2 . F2 F3 . F2 C2:310 ~
bar grooveFE   bass  F2 . F2 F3 . F2 F3 . F2 . F2 F3 . F2 E2:306 ~
bar grooveC    bass  C2 . C2 C3 . C2 C3 . C2 . C2 C3 . C2 G2:310 ~
bar grooveG    bass  G2 . G2 G3 . G2 G3 . G2 . G2 G3 . G2 E2:306 ~
bar grooveGF   bass  G2 . G2 G3 . G2 G3 . G2 . G2 G3 . G2 F2:306 ~
bar grooveEm   bass  E2 . E2 E3 . E2 E3 . E2 . E2 E3 . E2 A2:310 ~
bar grooveDm   bass  D2 . D2 D3 . D2 D3 . D2 . D2 D3 . D2 E2:306 ~
bar grooveE    bass  E2 . E2 E3 . E2 E3 . E2 . E2 E3 . B2 G#2 ^
bar longAm     bass  A2 . . . . . . . . . . . . . A2 .
bar longF      bass  F2 . . . . . . . . . . . . . F2 .
bar longDm     bass  D2 . . . . . . . . . . . . . D2 .
bar longE      bass  E2 . . . . . . . E2 . E2 . E2 E2 E2 E3:310
bar endG       bass  G2 . . . . . . . G2 . . . G2 . G2 .

# ---------------------------------------------------------------- lead
bar holdE      lead  E5@30:442 ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~
bar holdF      lead  F5@30:442 ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~
bar holdEG     lead  E5@32:442 ~ ~ ~ ~ ~ ~ ~ G5@34:442 ~ ~ ~ ~ ~ ~ ~
bar holdD      lead  D5@36:442 ~ ~ ~ ~ ~ ~ ~ .:A10 ~ ~ ~ ~ ~ ~ ^
bar callA      lead  A4 . C5 . E5:443 ~ ~ ~ ^ . . . . . . .
bar callF      lead  A4 . C5 . F5:443 ~ ~ ~ ^ . . . . . . .
bar callC      lead  G4 . C5 . E5 . G5:443 ~ ~ ~ ^ . . . . .
bar callRise   lead  D5:443 ~ ~ ~ ~ ~ ~ ~ .:103 ~ ~ ~ ~ ~ ~ ^
bar themeA1    lead  E5 . . D5 E5 . A5:443 ~ ~ ~ G5 . E5:443 ~ ~ ~
bar themeA2    lead  F5 . . E5 F5 . A5:443 ~ ~ ~ G5 . F5 . E5 .
bar themeA3    lead  E5 . . D5 E5 . G5:443 ~ ~ ~ E5 . C5 . D5 .
bar themeA4    lead  D5:443 ~ ~ ~ ~ ~ B4 . D5 . G5:443 ~ ~ ~ .:204 ~
bar themeB1    lead  C6 . . . A5 . C6 . A5 . G5 . F5:443 ~ ~ ~
bar themeB2    lead  D6 . . . B5 . D6 . B5 . A5 . G5:443 ~ ~ ~
bar themeB3    lead  E5 . G5 . B5:443 ~ ~ ~ A5 . G5 . E5 . D5 .
bar themeB4    lead  E5:443 ~ ~ ~ ~ ~ ~ ~ A5:308 ~ ~ ~ .:453 ~ .:A04 ~
bar themeB4End lead  E5:443 ~ ~ ~ ~ ~ ~ ~ A5:308 ~ ~ ~ .:453 ~ ~ ~
bar varDm      lead  F5 . . E5 F5 . A5:443 ~ ~ ~ G5 . F5 . E5 .
bar varAm      lead  E5 . . D5 E5 . C6:443 ~ ~ ~ B5 . A5:443 ~ ~ ~
bar varF       lead  A5 G5 F5 E5 F5 . A5 . C6:443 ~ ~ ~ D6 C6 A5 C6
bar varE       lead  G#5:443 ~ ~ ~ ~ ~ B5 . E6:453 ~ ~ ~ ~ ~ .:208 ~
bar breakAm    lead  E5@36:442 ~ ~ ~ ~ ~ ~ ~ C5@36:442 ~ ~ ~ ~ ~ ~ ~
bar breakF     lead  A4@36:442 ~ ~ ~ ~ ~ ~ ~ C5@36:442 ~ ~ ~ ~ ~ ~ ~
bar breakDm    lead  D5@38:442 ~ ~ ~ ~ ~ ~ ~ F5@40:442 ~ ~ ~ ~ ~ ~ ~
bar breakE     lead  E5@40:442 ~ ~ ~ ~ ~ ~ ~ G#5@44:443 ~ ~ ~ .:A10 ~ ~ ~
bar highA1     lead  E5 . . D5 E5 . A5:443 ~ ~ ~ B5 . C6:443 ~ ~ ~
bar highA2     lead  F5 . . E5 F5 . A5:443 ~ ~ ~ C6 . A5 . F5 .
bar highA3     lead  G5 . . F5 G5 . C6:443 ~ ~ ~ B5 . G5 . E5 .
bar highA4     lead  D5 . G5 . B5 . D6:453 ~ ~ ~ ~ ~ ~ ~ .:208 ~
bar outroC     lead  E5 . . D5 E5 . G5:443 ~ ~ ~ ~ ~ ~ ~ ~ ^
bar outroG     lead  D5@40:442 ~ ~ ~ ~ ~ ~ ~ ~ ~ .:A02 ~ ~ ~ ~ ^

# ---------------------------------------------------------------- chords
# The pluck plays each chord as a fast arpeggio on a 3-3-2 rhythm.
bar fadeInAm   pluck A3@20:037 ~ ~ A3@22:037 ~ ~ A3@24:037 ~ A3@22:037 ~ ~ A3@24:037 ~ ~ A3@26:037 ~
bar fadeInF    pluck F3@24:047 ~ ~ F3@26:047 ~ ~ F3@28:047 ~ F3@26:047 ~ ~ F3@28:047 ~ ~ F3@30:047 ~
bar fadeInC    pluck G3@28:059 ~ ~ G3@30:059 ~ ~ G3@32:059 ~ G3@30:059 ~ ~ G3@32:059 ~ ~ G3@34:059 ~
bar fadeInG    pluck G3@32:047 ~ ~ G3@34:047 ~ ~ G3@36:047 ~ G3@34:047 ~ ~ G3@36:047 ~ ~ G3@38:047 ~
bar arpAm      pluck A3:037 ~ ~ A3:037 ~ ~ A3:037 ~ A3:037 ~ ~ A3:037 ~ ~ A3:037 ~
bar arpF       pluck F3:047 ~ ~ F3:047 ~ ~ F3:047 ~ F3:047 ~ ~ F3:047 ~ ~ F3:047 ~
bar arpC       pluck G3:059 ~ ~ G3:059 ~ ~ G3:059 ~ G3:059 ~ ~ G3:059 ~ ~ G3:059 ~
bar arpG       pluck G3:047 ~ ~ G3:047 ~ ~ G3:047 ~ G3:047 ~ ~ G3:047 ~ ~ G3:047 ~
bar arpEm      pluck G3:049 ~ ~ G3:049 ~ ~ G3:049 ~ G3:049 ~ ~ G3:049 ~ ~ G3:049 ~
bar arpDm      pluck A3:058 ~ ~ A3:058 ~ ~ A3:058 ~ A3:058 ~ ~ A3:058 ~ ~ A3:058 ~
bar arpE       pluck G#3:038 ~ ~ G#3:038 ~ ~ G#3:038 ~ G#3:038 ~ ~ G#3:038 ~ ~ G#3:038 ~
bar driveAm    pluck A3:037 ~ A3:037 ~ A3:037 ~ A3:037 ~ A3:037 ~ A3:037 ~ A3:037 ~ A3:037 ~
bar driveF     pluck F3:047 ~ F3:047 ~ F3:047 ~ F3:047 ~ F3:047 ~ F3:047 ~ F3:047 ~ F3:047 ~
bar driveC     pluck G3:059 ~ G3:059 ~ G3:059 ~ G3:059 ~ G3:059 ~ G3:059 ~ G3:059 ~ G3:059 ~
bar driveG     pluck G3:047 ~ G3:047 ~ G3:047 ~ G3:047 ~ G3:047 ~ G3:047 ~ G3:047 ~ G3:047 ~
bar slowAm     pluck A3@30:037 ~ ~ ~ A3@24:037 ~ ~ ~ A3@30:037 ~ ~ ~ A3@24:037 ~ ~ ~
bar slowF      pluck F3@30:047 ~ ~ ~ F3@24:047 ~ ~ ~ F3@30:047 ~ ~ ~ F3@24:047 ~ ~ ~
bar slowDm     pluck A3@30:058 ~ ~ ~ A3@24:058 ~ ~ ~ A3@30:058 ~ ~ ~ A3@24:058 ~ ~ ~
bar slowE      pluck G#3@30:038 ~ ~ ~ G#3@26:038 ~ ~ ~ G#3@32:038 ~ G#3@32:038 ~ G#3@34:038 ~ G#3@36:038 ~
bar fadeOutC   pluck G3@32:059 ~ ~ G3@30:059 ~ ~ G3@30:059 ~ G3@28:059 ~ ~ G3@28:059 ~ ~ G3@26:059 ~
bar fadeOutG   pluck G3@26:047 ~ ~ G3@24:047 ~ ~ G3@24:047 ~ G3@22:047 ~ ~ G3@22:047 ~ ~ G3@20:047 ~

# ---------------------------------------------------------------- patterns
pattern 0  intro: the arpeggios alone, then the hi-hats and the first kicks
  drums   -          hatsSoft   hatsMore   hatsKicks
  bass    bassRest   -          -          bassWakeG
  lead    -          -          -          -
  chords  fadeInAm   fadeInF    fadeInC    fadeInG

pattern 1  build-up: four to the floor, the bass on the beat, the lead holds
  drums   four       four       four       fourFill
  bass    quarterAm  quarterF   quarterC   quarterG
  lead    holdE      holdF      holdEG     holdD
  chords  arpAm      arpF       arpC       arpG

pattern 2  build-up: the full beat and a call that rises into the theme
  drums   crashBeat  beat       beat       rollBuild
  bass    octaveAm   octaveF    octaveC    octaveG
  lead    callA      callF      callC      callRise
  chords  arpAm      arpF       arpC       arpG

pattern 3  main theme
  drums   crashBeat  beat       beat       fill
  bass    octaveAm   octaveF    octaveC    octaveG
  lead    themeA1    themeA2    themeA3    themeA4
  chords  arpAm      arpF       arpC       arpG

pattern 4  the theme's answer
  drums   crashBeat  beat       beatBusy   fillBusy
  bass    grooveF    grooveG    grooveEm   grooveAm
  lead    themeB1    themeB2    themeB3    themeB4
  chords  arpF       arpG       arpEm      arpAm

pattern 5  variation on new chords
  drums   crashBeat  beatBusy   beat       fill
  bass    grooveDm   grooveAmF  grooveFE   grooveE
  lead    varDm      varAm      varF       varE
  chords  arpDm      arpAm      arpF       arpE

pattern 6  break: no drums at first, long notes, then a snare roll
  drums   -          -          hatsBreak  rollBreak
  bass    longAm     longF      longDm     longE
  lead    breakAm    breakF     breakDm    breakE
  chords  slowAm     slowF      slowDm     slowE

pattern 7  the answer once more, ending on a long note
  drums   crashBeat  beatBusy   beat       fillBusy
  bass    grooveF    grooveG    grooveEm   grooveAm
  lead    themeB1    themeB2    themeB3    themeB4End
  chords  arpF       arpG       arpEm      arpAm

pattern 8  the theme higher, with driving chords
  drums   crashBeat  beatBusy   beatBusy   fillBusy
  bass    grooveAmF  grooveFC   grooveC    grooveGF
  lead    highA1     highA2     highA3     highA4
  chords  driveAm    driveF     driveC     driveG

pattern 9  outro: the drums thin out and the song turns back to its start
  drums   crashBeat  beat       kicksOnly  lastKick
  bass    octaveAm   octaveF    quarterC   endG
  lead    themeA1    themeA2    outroC     outroG
  chords  arpAm      arpF       fadeOutC   fadeOutG
)score";
}

}  // namespace assets
