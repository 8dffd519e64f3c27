#include <cstdio>

int main()
{
    std::puts("Brixfall is not playable yet: the game's screens are still being built.");
    return 0;
}
