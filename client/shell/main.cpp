#include <cstdio>

int main()
{
    std::fputs("kdxclient: the client program is not built yet\n", stderr);
    return 1;
}
