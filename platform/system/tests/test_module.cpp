// A module for the LoadLibrary tests.
extern "C" __attribute__((visibility("default"))) int QuilexTestAnswer(int x) { return x * 2 + 40; }
