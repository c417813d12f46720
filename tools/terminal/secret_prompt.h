// Asks the user at the terminal for a secret (a password) without echoing what is typed.
#pragma once

#include <optional>
#include <string>

namespace terminal {

// Shows the prompt on the terminal and reads one line from it with echo off. None when the
// process has no terminal or the input ended.
std::optional<std::string> AskSecret(const std::string& prompt);

}  // namespace terminal
