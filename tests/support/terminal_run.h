// A program run with standard error on a pseudo-terminal, as a person at a
// terminal runs it: for what zvhost shows there and nowhere else.
#pragma once

#include <string>
#include <vector>

namespace vlm_test {

// Runs args[0] with args, standard input from /dev/null, standard output
// into out_path (created or cut) and standard error on a new terminal;
// *terminal gets what it wrote there, *exit_code its status (-1 for a
// signal). False when no terminal or process could be had.
bool RunOnTerminal(const std::vector<std::string>& args, const std::string& out_path,
                   std::string* terminal, int* exit_code);

}  // namespace vlm_test
