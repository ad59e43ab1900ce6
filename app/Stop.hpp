// How a run that stops early says so: the description of the failure that
// stopped it, as written after the program's name.
#pragma once

#include <exception>
#include <string>

namespace tarn::app {

// A fatal stop's own description; "out of memory" when memory ran out or a
// size beyond any allocation was asked for; "internal error: " and the
// exception's text for anything else. Allocates nothing for out of memory.
std::string failureDescription(const std::exception_ptr& failure);

}  // namespace tarn::app
