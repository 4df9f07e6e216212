// Translation of the time formats of POSIX locale sources (strftime style,
// with the platform's extensions) into the directive set of the library's
// locale time formatter.
//
// The formatter knows %% %a %A %b %h %B %c %C %d %D %e %H %I %j %m %M %n %p
// %r %R %S %t %T %u %w %x %X %y %Y, the era forms %EC %Ey %EY %Ec %Ex %EX,
// the alternative-digit forms %O + a numeric letter, and printf-style width
// and precision between "%" and the letter (precision = least number of
// digits, blank padding to the width unless the "0" flag is given). Its %F
// and %g mean something else than in the sources, and its "-" flag means
// left adjustment, not "no padding". Everything else in a source format is
// translated or dropped:
//
//   source        becomes         why
//   %F            %Y-%m-%d        the formatter's %F is the fraction of a second
//   %k  %l        %2.1H  %2.1I    blank-padded hour: width 2, at least 1 digit
//   %-d %-m ...   %.1d %.1m ...   no padding: at least 1 digit, no width
//   %-e           %.1d            no padding
//   %_d %_m ...   %2.1d %2.1m ... blank padding to the field's usual width
//   %0e %0k %0l   %d  %H  %I      zero padding is the plain directive
//   %P            %p              no lower-case AM/PM: the locale's own strings
//   %G  %g        %Y  %y          ISO week-based year: the calendar year (approximate)
//   %+            %a %b %e %H:%M:%S %Y   its long form, without the zone
//   %OB %Ob %Oh %Op   %B %b %h %p       no alternative month names or AM/PM
//   %Z %z %s %U %V %W %OU %OV %OW       dropped: the formatter has no time zone,
//                 epoch seconds or week numbers. Its separator goes too: a
//                 pair of brackets around it alone; a "," or ";" and blank
//                 after it; else the separators before it (and a comma
//                 before those) when a separator or the end follows; else the
//                 separators after it. Separators: blanks, no-break and
//                 ideographic spaces, the Ethiopic word space.
//   ^ and # flags dropped: no case conversion.
//   E or O before a letter that has no such form: dropped (the plain letter).
//   a width on a number: kept, zero-padded ("%5d" becomes "%05d"), or
//                 blank-padded for %e %k %l ("%3e" becomes "%3.1d").
//   any other letter: dropped. A "%" with no letter after it (at the end, or
//   before a blank or digit): dropped with its flags and width.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::locsrc {

// One directive the translation changed.
struct TimeFormatChange {
    std::u32string from;  // the directive as the source wrote it, e.g. U"%Z"
    std::u32string to;    // what stands in its place; empty when dropped
    std::string reason;
};

struct TimeFormatTranslation {
    std::u32string format;
    std::vector<TimeFormatChange> changes;  // in the order met; empty when nothing changed
};

// Translates one format. Never fails: anything it cannot express is dropped
// and listed in changes.
TimeFormatTranslation translate_time_format(std::u32string_view source);

}  // namespace tarnwick::locsrc
