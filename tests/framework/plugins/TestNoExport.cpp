// A valid library without the factory export.
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 1; }
