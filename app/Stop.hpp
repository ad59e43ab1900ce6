// How a run that stops early says so: the description of the failure that
// stopped it, as written after the program's name.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace tarn::app {

// text with its control characters written out, so that names read from
// files or options neither cut nor garble the message: line feeds, which
// separate the lines of a message, stay; every other character below U+0020
// and U+007F become \x and two hex digits, U+0080 to U+009F \u and four.
std::string shownDescription(std::string_view text);

// A fatal stop's own description, shown as by shownDescription; "out of
// memory" when memory ran out or a size beyond any allocation was asked for;
// "internal error: " and the exception's text for anything else. Allocates
// nothing for out of memory.
std::string failureDescription(const std::exception_ptr& failure);

// Notices go to standard error after the name the program was started under
// ("tarngen" until main sets it), and let the run go on.
void setNoticeName(std::string name);
void notice(const std::string& text);

}  // namespace tarn::app
