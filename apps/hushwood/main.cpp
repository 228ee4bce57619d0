// Placeholder entry point until the engine core lands.
#include <cstdio>
int main() {
  std::puts("hushwood: starting");
  return 0;
}
