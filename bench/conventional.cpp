// SPDX-License-Identifier: MIT
// The same program written the conventional way, with the C++ library.
#include <iostream>

int main() { std::cerr << "Hello World!" << '\n'; }
