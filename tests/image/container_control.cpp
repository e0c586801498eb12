// SPDX-License-Identifier: MIT
// The image tests' control: a static program that only exits 0, run in the
// same runtime or engine before the image, so that a machine which cannot
// run containers at all is told apart from an image that does not run.
int main() { return 0; }
