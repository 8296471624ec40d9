// tarkoBT: plays a game bundle on the Brenn runtime. For now it prints its version line.
#include <cstdio>

int main(int, char**) {
    std::printf("tarkoBT %s (Brenn runtime, Linux)\n", TARKOBT_VERSION);
    return 0;
}
