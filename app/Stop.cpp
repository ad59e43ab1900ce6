#include "Stop.hpp"

#include <new>
#include <stdexcept>

#include "Util/Error.hpp"

namespace tarn::app {

std::string failureDescription(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const util::FatalError& e) {
    return e.what();
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::length_error&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return std::string("internal error: ") + e.what();
  } catch (...) {
    return "internal error: unknown exception";
  }
}

}  // namespace tarn::app
