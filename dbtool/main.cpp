#include <cstdio>

int main()
{
    std::fputs("fixtrvdb: the database tool is not built yet\n", stderr);
    return 1;
}
