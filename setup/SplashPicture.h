#pragma once

#include <QImage>

// The 400 x 400 start-up picture that the build lays beside trv as "TARVOLA.bmp".
QImage DrawSplashPicture();
