// Puts the files the program reads into a program directory and loads the
// language of the run (0 Chinese, 1 English).
#pragma once

#include <string>

namespace mainwnd_test {
void ProgramSetup(const std::string& dir, int language);
}
