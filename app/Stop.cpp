/*
 * Turns an exception into the text that a stopping run shows, and writes notices to standard
 * error. The exception is rethrown to sort it by type, and a fatal stop's text alone passes
 * through shownDescription.
 */
#include "Stop.hpp"

#include <cstddef>
#include <iostream>
#include <new>
#include <stdexcept>
#include <utility>

#include "Util/Error.hpp"

namespace tarn::app {

std::string shownDescription(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20.
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // U+0080 to U+009F, two bytes in UTF-8.
      const auto d = static_cast<unsigned char>(text[++i]);
      out += "\\u00";
      out += kHex[d >> 4];
      out += kHex[d & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string failureDescription(const std::exception_ptr& failure) {
  // failure must not be null. The handlers for bad_alloc and length_error stand before the one for
  // their base std::exception, which would otherwise take them.
  try {
    std::rethrow_exception(failure);
  } catch (const util::FatalError& e) {
    return shownDescription(e.description());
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

namespace {

std::string& noticeName() {
  static std::string* name = new std::string("tarngen");  // never destroyed
  return *name;
}

}  // namespace

void setNoticeName(std::string name) { noticeName() = std::move(name); }

void notice(const std::string& text) { std::cerr << noticeName() << ": " << text << "\n" << std::flush; }

}  // namespace tarn::app
