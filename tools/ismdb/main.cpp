// ismdb: the table shell. Commands are added by the table engine.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argv;
  if (argc < 2) {
    std::fprintf(stderr, "usage: ismdb COMMAND FILE ...\n");
    return 2;
  }
  std::fprintf(stderr, "ismdb: unknown command\n");
  return 2;
}
