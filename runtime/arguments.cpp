// File: arguments.cpp
// The programs' command line: the options in GNU form, the help, the version,
// the start directory, and the runs without the screen that scripts use.
#include "runtime/arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/command_host.h"
#include "runtime/notes.h"
#include "runtime/run.h"

namespace rt {

namespace {

// The exit status of a wrong command line.
constexpr int kExitUsage = 2;

// What the command line asked for.
struct Request {
  std::vector<std::string> directories;   // each -C DIR, entered in order
  const ProgramOption* option = nullptr;  // the program's own option, if any
  std::string value;                      // its value
};

// The option whose procedure the script run calls, its value, and what it returned.
const ProgramOption* g_script_option = nullptr;
std::string g_script_value;
int g_script_status = 0;

// The script run's main procedure: the option's procedure, then the orderly end.
void run_script_option() {
  g_script_status = g_script_option->procedure(g_script_value);
  program_end();
}

// "usage: sifter [-C DIR] [--find NAME]"
std::string usage_line(const std::string& program, const ProgramCommand& command) {
  std::string line = "usage: " + program + " [-C DIR]";
  for (const ProgramOption& option : command.options) {
    line += std::string(" [--") + option.name;
    if (option.value_name) line += std::string(" ") + option.value_name;
    line += "]";
  }
  return line;
}

// Names what is wrong, with the usage and where to read more; the usage error's status.
int refuse(const std::string& program, const ProgramCommand& command, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n%s\nTry '%s --help' for more information.\n", program.c_str(),
               what.c_str(), usage_line(program, command).c_str(), program.c_str());
  return kExitUsage;
}

// Whether everything written to standard output reached it; if not, says so.
bool output_written(const std::string& program) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "%s: write error: %s\n", program.c_str(), std::strerror(errno));
  return false;
}

// Writes one of the texts that only go to standard output (--help, --version).
int write_text(const std::string& program, const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return output_written(program) ? kExitOk : kExitUsage;
}

std::string version_text(const std::string& program) {
  return program + " (board tools) " BBS_VERSION
                   "\n"
                   "Copyright (C) 2026 the board tools authors\n"
                   "License MIT: the LICENSE file that comes with the board tools.\n"
                   "This is free software: you are free to change and redistribute it.\n"
                   "There is NO WARRANTY, to the extent permitted by law.\n";
}

// Reads the arguments after the program's name into request; an empty text when
// they are right, else what is wrong with them.
std::string read_arguments(const std::vector<std::string>& args, const ProgramCommand& command,
                           Request& request) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      if (i + 1 < args.size()) return "extra operand '" + args[i + 1] + "'";
      break;
    }
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      return "option '" + arg + "' cannot be combined with other arguments";
    }
    if (arg.rfind("-C", 0) == 0) {
      if (arg.size() > 2) {
        request.directories.push_back(arg.substr(2));
      } else if (i + 1 < args.size()) {
        request.directories.push_back(args[++i]);
      } else {
        return "option requires an argument -- 'C'";
      }
      continue;
    }
    if (arg.rfind("--", 0) == 0) {
      const size_t equals = arg.find('=');
      const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
      const ProgramOption* option = nullptr;
      for (const ProgramOption& o : command.options) {
        if (name == o.name) option = &o;
      }
      if (option == nullptr) return "unrecognized option '" + arg + "'";
      if (request.option != nullptr) return "option '--" + name + "' may be given once only";
      request.option = option;
      if (option->value_name == nullptr) {
        if (equals != std::string::npos) return "option '--" + name + "' doesn't allow an argument";
      } else if (equals != std::string::npos) {
        request.value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        request.value = args[++i];
      } else {
        return "option '--" + name + "' requires an argument";
      }
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') return "invalid option -- '" + arg.substr(1, 1) + "'";
    return "extra operand '" + arg + "'";
  }
  return "";
}

// Runs the option's procedure without the screen; its status, or the report's.
int run_script(const std::string& program, const ProgramCommand& command, const Request& request) {
  platform::HostPlatform host;
  std::string error;
  if (!platform::make_script_platform(host, program, error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return kExitStartup;
  }
  Run run(*host.display, *host.keyboard, *host.files);
  g_script_option = request.option;
  g_script_value = request.value;
  g_script_status = kExitOk;
  int status = run_program(run, command.module, run_script_option);
  if (status == kExitOk) status = g_script_status;
  write_notes(run.notes, command.module.name);
  return output_written(program) ? status : kExitUsage;
}

}  // namespace

int program_main(int argc, char** argv, const ProgramCommand& command) {
  const std::string program = program_name(command.module.name);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    return write_text(program, command.help_text);
  }
  if (args.size() == 1 && args[0] == "--version") return write_text(program, version_text(program));
  Request request;
  const std::string wrong = read_arguments(args, command, request);
  if (!wrong.empty()) return refuse(program, command, wrong);
  for (const std::string& dir : request.directories) {
    std::string reason;
    if (!platform::enter_start_directory(dir, reason)) {
      std::fprintf(stderr, "%s: -C %s: %s\n", program.c_str(), dir.c_str(), reason.c_str());
      return kExitUsage;
    }
  }
  if (request.option != nullptr) return run_script(program, command, request);
  return program_start(command.module, command.main_procedure);
}

void script_print(TextView text) {
  const std::string glyphs = note_glyphs(text);
  std::fwrite(glyphs.data(), 1, glyphs.size(), stdout);
}

void script_end_line() {
  std::fputc('\n', stdout);
}

}  // namespace rt
