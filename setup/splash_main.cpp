// Writes the start-up picture: trv-splash OUTPUT.bmp
#include "setup/SplashPicture.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: trv-splash OUTPUT.bmp\n");
        return 2;
    }
    // The format is named, so the output is BMP whatever its extension; a failed save gives status
    // 1.
    return DrawSplashPicture().save(QString::fromLocal8Bit(argv[1]), "BMP") ? 0 : 1;
}
