// The tarngen program: reads the command line, prints the property block,
// reads the problem files and runs the candidate search.
#include <pthread.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "ArgumentParser.hpp"
#include "FormulaCompiler/Passes.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "Interrupts.hpp"
#include "MemoryBudget.hpp"
#include "Output.hpp"
#include "Problem/Check.hpp"
#include "Problem/Reader.hpp"
#include "Satisfiability.hpp"
#include "Search.hpp"
#include "StandardOutput.hpp"
#include "Stop.hpp"
#include "Util/Error.hpp"
#include "Util/OpenTerms.hpp"
#include "Util/Parser.hpp"

#ifdef TARN_WITH_JEMALLOC
// Decisions free most of what they allocate before the next one starts; the
// allocator hands such pages back after a quarter of a second instead of ten,
// which keeps the resident memory of a long search near what is live. It
// unmaps what it hands back instead of keeping the addresses, so that the
// address space, which the memory budget limits, stays near the resident
// memory too (retained addresses took as much again).
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "dirty_decay_ms:250,muzzy_decay_ms:0,retain:false";
}
#endif

namespace {

using namespace tarn;
using namespace tarn::app;

// The parser recurses with the nesting of the formula, on the stack of the
// thread that calls it. The parse runs on a thread of its own whose stack holds
// every nesting up to the parser's bound of 10,000 levels (a level takes about
// 3.4 KB optimised, 5.5 KB unoptimised); when no such thread can be had it runs
// here, and a formula too deep for this stack does not parse.
constexpr std::size_t kParseStackBytes = std::size_t{256} << 20;

template <class F>
auto onParseStack(F&& f) -> decltype(f()) {
  using T = decltype(f());
  struct Job {
    std::remove_reference_t<F>* f;
    std::optional<T> result;
    std::exception_ptr failure;
  } job{&f, std::nullopt, nullptr};
  // The thread sets up its allocator state at its first allocation, which
  // must find the room.
  if (!roomForThread(kParseStackBytes)) return f();
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return f();
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attr, kParseStackBytes) == 0 && pthread_create(
                                                                                      &thread, &attr,
                                                                                      [](void* p) -> void* {
                                                                                        auto* j = static_cast<Job*>(p);
                                                                                        try {
                                                                                          j->result.emplace((*j->f)());
                                                                                        } catch (...) {
                                                                                          j->failure =
                                                                                              std::current_exception();
                                                                                        }
                                                                                        return nullptr;
                                                                                      },
                                                                                      &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return f();
  pthread_join(thread, nullptr);
  if (job.failure) std::rethrow_exception(job.failure);
  return std::move(*job.result);
}

// "out of memory" before anything is allocated.
[[noreturn]] void outOfMemoryAtStart(const char* argv0) {
  const char* name = argv0 ? argv0 : "tarngen";
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  const auto put = [](const char* text) {
    for (std::size_t n = std::strlen(text); n > 0;) {
      const ssize_t written = write(STDERR_FILENO, text, n);
      if (written <= 0) return;
      text += written;
      n -= static_cast<std::size_t>(written);
    }
  };
  put(name);
  put(": out of memory\n");
  _exit(1);
}

// The last component of the path the program was started under.
std::string programName(const char* argv0) {
  std::string p = argv0 ? argv0 : "tarngen";
  const auto slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

int run(const std::vector<std::string>& args) {
  const CommandLine cl = parseCommandLine(args, optionTable());
  if (!cl.errors.empty()) {
    std::cerr << "Error: " << cl.errors.front() << "\n" << usageText() << "\n";
    return 1;
  }
  Options options = defaultOptions();
  std::int64_t jobs = 1;
  for (const auto& action : cl.actions) {
    if (applyOption(action, options, jobs) == ActionOutcome::Help) {
      std::cerr << usageText() << "\n";
      return 0;
    }
  }
  if (cl.operands.empty()) {
    std::cerr << "Error: expected a formula\n"
              << "\n"
              << usageText() << "\n";
    return 1;
  }
  const std::string& formulaText = cl.operands.front();
  const std::vector<std::string> files(cl.operands.begin() + 1, cl.operands.end());

  // One system number per candidate system and per file. A count beyond what
  // memory can hold would only end in an allocation failure (or overflow).
  constexpr std::int64_t kMaxSystems = std::int64_t{1} << 20;
  const auto fileCount = static_cast<std::int64_t>(files.size());
  if (options.num > kMaxSystems - fileCount)
    util::fatal("user error (num (-n): " + std::to_string(options.num) + " systems and " + std::to_string(fileCount) +
                " problem files are more than the " + std::to_string(kMaxSystems) + " systems a run can hold)");
  // The files are read before the formula is parsed, since their rules choose
  // the keywords' fresh-constant counts; a failure to read one is reported
  // after the property block, as the files' own errors always are.
  std::vector<std::pair<std::string, std::vector<problem::PackedProblem>>> read;
  std::exception_ptr readFailure;
  try {
    for (const auto& path : files) read.emplace_back(path, problem::readPackedProblemFile(path));
  } catch (...) {
    readFailure = std::current_exception();
  }
  bool openRules = false;
  for (const auto& entry : read) openRules = openRules || problem::hasOpenRules(entry.second);

  std::vector<formula::Int> trsIndices;
  const std::int64_t systemCount = options.num + fileCount;
  for (std::int64_t i = 0; i < systemCount; ++i) trsIndices.push_back(i);
  const formula::PropertyConstants constants =
      options.lv || openRules ? util::freshConstantCountLV : util::freshConstantCount;
  auto parsed = onParseStack([&] { return formula::parseFormula(constants, std::move(trsIndices), formulaText); });
  if (const auto* error = std::get_if<util::ParseError>(&parsed)) {
    // A formula that does not parse is a failure, also for calling scripts;
    // the reason follows with its position, as typed.
    std::cerr << "Error: formula could not be parsed\n"
              << shownDescription(util::withCharactersShown(util::showParseError(*error))) << "\n";
    return 1;
  }
  const formula::Formula& property = std::get<formula::Formula>(parsed);
  // Chains of equivalences share their operands, so a short text can stand
  // for a tree that no output could hold; the decision itself is unaffected,
  // but the property block prints the tree.
  constexpr formula::Int kMaxWrittenNodes = 1000000;
  if (formula::writtenSize(property, kMaxWrittenNodes) > kMaxWrittenNodes)
    util::fatal("the formula is too large to print: written out, it has more than " + std::to_string(kMaxWrittenNodes) +
                " nodes");
  // Every decision of a part builds automata over all of its fresh
  // constants, whose size grows with their square; far fewer than this
  // already exhaust any memory.
  constexpr formula::Int kMaxFreshConstants = 65535;
  if (const formula::Int n = formula::freshConstantDemand(property); n > kMaxFreshConstants)
    util::fatal("the formula extends the signature by " + std::to_string(n) +
                " fresh constants, which exceeds the supported maximum of " + std::to_string(kMaxFreshConstants));
  // Out before the search starts, so that an interrupted run keeps it.
  std::ostream& out = standardOutput();
  out << renderFormulaInfo(formulaText, property) << "\n";
  out.flush();

  if (readFailure) std::rethrow_exception(readFailure);
  problem::checkWorkingSignature(options.signature, read);

  std::vector<problem::PackedSystem> fixedSystems;
  std::vector<util::SymbolDecl<std::string, std::string>> declarations;
  // The rules move on: a large file is held once.
  for (auto& [path, problems] : read)
    for (auto& p : problems) {
      fixedSystems.push_back(std::move(p.rules));
      declarations.insert(declarations.end(), p.signature.begin(), p.signature.end());
    }
  // The check above leaves each name one arity.
  const util::RankedSignature start = startSignature(options, declarations, read.empty());
  synthesize(options, jobs, start, property, std::move(fixedSystems));
  return 0;
}

// Ends the process without running static destructors: worker threads may
// still be deciding abandoned candidates, and they must neither delay the
// exit nor meet destroyed shared data.
[[noreturn]] void finish(int status) {
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

// A fatal stop: standard output goes out first; when that fails, the write
// error is reported too.
[[noreturn]] void stop(const std::string& name, const std::string& description) {
  try {
    if (const auto failure = flushBeforeStop()) std::cerr << name << ": " << *failure << "\n";
  } catch (const std::bad_alloc&) {
    // Out of memory while it goes out: the stop's own message still does.
  }
  std::cerr << name << ": " << description << "\n";
  finish(1);
}

}  // namespace

int main(int argc, char** argv) {
  // The allocator sets itself up at the first allocation and faults when
  // that finds no memory: under a limit that leaves no room for it, the run
  // stops before.
  if (!addressSpaceFree(kThreadAllocatorBytes)) outOfMemoryAtStart(argc > 0 ? argv[0] : nullptr);
  // Before the first thread: running out of memory ends with a message, and
  // an interrupt never cuts a line of the output.
  applyMemoryBudget();
  installInterruptHandlers();
  const std::string name = programName(argc > 0 ? argv[0] : nullptr);
  setNoticeName(name);
  try {
    // Made before any work, so that a stop for want of memory finds it made.
    standardOutput();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = run(args);
    standardOutput().flush();
    finish(status);
  } catch (...) {
    stop(name, failureDescription(std::current_exception()));
  }
}
