/*
 * Turns coded weather values into Dutch display texts, and wind speed, cloud cover and packed
 * ranges into what the user sees. The code texts sit in constant tables whose order is checked
 * while compiling; a lookup function hands its own table to textOf, which searches it by halving
 * and gives an empty QString when no row matches. Wind direction goes through CompassSector, whose
 * result both validates the degrees and picks the compass text. The other conversions are
 * arithmetic on their arguments. No function changes shared state, so they can be called in any
 * order.
 */
#include "core/WeatherTexts.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// A plain aggregate of constant data, so that the tables can be constexpr and isSorted can run on
// them at compile time.
struct CodeText
{
    // Signed, because warnings have codes below zero. Within one table the codes must be unique
    // and ascending.
    int code;
    const char *text;
};

// The tables are searched by halving, so a row out of order would hide its neighbours.
template <std::size_t N> constexpr bool isSorted(const CodeText (&rows)[N])
{
    // is_sorted asks whether a later row compares before the one ahead of it. With <= in place of
    // <, two rows of the same code count as out of order as well, so a duplicate stops the build
    // just like a misplaced row.
    return std::is_sorted(std::begin(rows), std::end(rows),
                          [](const CodeText &a, const CodeText &b) { return a.code <= b.code; });
}

// Taking the array by reference keeps its length N in the type, so the end of the search follows
// the table when rows are added.
template <std::size_t N> QString textOf(const CodeText (&rows)[N], int code)
{
    // Finds the first row whose code is not below the wanted one, which need not be a match: in
    // kSymbolCodes code 9 stops at the row of 10, and code 100 runs to the end.
    const auto found = std::lower_bound(std::begin(rows), std::end(rows), code,
                                        [](const CodeText &row, int c) { return row.code < c; });
    // The end test must come first, since there is no row to read there. The second test rejects
    // codes that fall into a gap, which would otherwise get the text of the next higher code.
    if (found == std::end(rows) || found->code != code)
        return QString();
    // Latin-1 fits as long as the table texts stay ASCII; an accented letter from a UTF-8 source
    // would turn into two characters.
    return QString::fromLatin1(found->text);
}

// Present-weather codes 0 to 99 and their symbols; 9 has none.
constexpr CodeText kSymbolCodes[] = {
    {0, "OB"},  {1, "OB"},  {2, "LB"},  {3, "LB"},  {4, "HB"},  {5, "HB"},  {6, "ZB"},  {7, "ZB"},
    {8, "ZB"},  {10, "MI"}, {11, "MI"}, {12, "MI"}, {13, "ON"}, {14, "ZB"}, {15, "ZB"}, {16, "ZB"},
    {17, "ON"}, {18, "ZB"}, {19, "ZB"}, {20, "MO"}, {21, "RE"}, {22, "SN"}, {23, "SN"}, {24, "YZ"},
    {25, "RB"}, {26, "SB"}, {27, "HA"}, {28, "MI"}, {29, "ON"}, {30, "ZB"}, {31, "ZB"}, {32, "ZB"},
    {33, "ZB"}, {34, "ZB"}, {35, "ZB"}, {36, "SN"}, {37, "SN"}, {38, "SN"}, {39, "SN"}, {40, "MI"},
    {41, "MI"}, {42, "MI"}, {43, "MI"}, {44, "MI"}, {45, "MI"}, {46, "MI"}, {47, "MI"}, {48, "MI"},
    {49, "MI"}, {50, "MO"}, {51, "MO"}, {52, "MO"}, {53, "MO"}, {54, "MO"}, {55, "MO"}, {56, "YZ"},
    {57, "YZ"}, {58, "RE"}, {59, "RE"}, {60, "RE"}, {61, "RE"}, {62, "RE"}, {63, "RE"}, {64, "RE"},
    {65, "RE"}, {66, "YZ"}, {67, "YZ"}, {68, "SN"}, {69, "SN"}, {70, "SN"}, {71, "SN"}, {72, "SN"},
    {73, "SN"}, {74, "SN"}, {75, "SN"}, {76, "SN"}, {77, "SN"}, {78, "SN"}, {79, "YZ"}, {80, "RB"},
    {81, "RB"}, {82, "RB"}, {83, "SB"}, {84, "SB"}, {85, "SB"}, {86, "SB"}, {87, "HA"}, {88, "HA"},
    {89, "HA"}, {90, "HA"}, {91, "RB"}, {92, "RB"}, {93, "SB"}, {94, "SB"}, {95, "ON"}, {96, "HA"},
    {97, "ON"}, {98, "ON"}, {99, "HA"},
};
// A row added in the wrong place fails here at compile time instead of making lookups miss at run
// time.
static_assert(isSorted(kSymbolCodes));

// Warnings -8 to -1 and present-weather codes 0 to 99; 9 has no text.
constexpr CodeText kWeatherTypes[] = {
    {-8, "Doorschijnende bewolking"},
    {-7, "Sneeuwstorm"},
    {-6, "Veel wind"},
    {-5, "Gladheid"},
    {-4, "Dichte mist"},
    {-3, "Sneeuw overlast"},
    {-2, "Overstroming"},
    {-1, "Water overlast"},
    {0, "Onbewolkt"},
    {1, "Vrijwel onbewolkt"},
    {2, "Licht bewolkt"},
    {3, "Licht bewolkt"},
    {4, "Half bewolkt"},
    {5, "Half bewolkt"},
    {6, "Zwaar bewolkt"},
    {7, "Zwaar bewolkt"},
    {8, "Geheel bewolkt"},
    {10, "Nevel"},
    {11, "Laaghangende mist"},
    {12, "Laaghangende mist"},
    {13, "Weerlicht"},
    {14, "Neerslag op afstand"},
    {15, "Neerslag op afstand"},
    {16, "Neerslag op afstand"},
    {17, "Onweer zonder neerslag"},
    {18, "Windstoten"},
    {19, "Water- of windhoos"},
    {20, "Droog na motregen"},
    {21, "Droog na regen"},
    {22, "Droog na sneeuw"},
    {23, "Droog na regen en sneeuw"},
    {24, "Droog na regen en ijzel"},
    {25, "Droog na regenbui"},
    {26, "Droog na sneeuwbui"},
    {27, "Droog na hagelbui"},
    {28, "Oplossende mist"},
    {29, "Droog na onweer"},
    {30, "Zandstorm"},
    {31, "Zandstorm"},
    {32, "Zandstorm"},
    {33, "Zware zandstorm"},
    {34, "Zware zandstorm"},
    {35, "Zware zandstorm"},
    {36, "Lichte driftsneeuw"},
    {37, "Matige driftsneeuw"},
    {38, "Matige driftsneeuw"},
    {39, "Zware driftsneeuw"},
    {40, "Mist"},
    {41, "Mistbanken"},
    {42, "Mist"},
    {43, "Mist"},
    {44, "Mist"},
    {45, "Mist"},
    {46, "Mist"},
    {47, "Mist"},
    {48, "Aanvriezende mist"},
    {49, "Aanvriezende mist"},
    {50, "Af en toe lichte motregen"},
    {51, "Continu lichte motregen"},
    {52, "Af en toe motregen"},
    {53, "Continu motregen"},
    {54, "Af en toe zware motregen"},
    {55, "Continu zware motregen"},
    {56, "Motregen met ijzel"},
    {57, "Matige of zware motregen met ijzel"},
    {58, "Lichte motregen en regen"},
    {59, "Matige of zware motregen en regen"},
    {60, "Af en toe lichte regen"},
    {61, "Continu lichte regen"},
    {62, "Af en toe regen"},
    {63, "Continu regen"},
    {64, "Af en toe zware regen"},
    {65, "Continu zware regen"},
    {66, "Lichte ijzel"},
    {67, "IJzel"},
    {68, "Lichte regen/sneeuw"},
    {69, "Matige regen/sneeuw"},
    {70, "Af en toe lichte sneeuw"},
    {71, "Continu lichte sneeuw"},
    {72, "Af en toe sneeuw"},
    {73, "Continu sneeuw"},
    {74, "Af en toe zware sneeuw"},
    {75, "Continu zware sneeuw"},
    {76, "IJsnaalden"},
    {77, "Motsneeuw"},
    {78, "Poolsneeuw"},
    {79, "IJsregen"},
    {80, "Lichte regenbui"},
    {81, "Regenbui"},
    {82, "Zware regenbui"},
    {83, "Lichte regen/sneeuwbui"},
    {84, "Matige regen/sneeuwbui"},
    {85, "Lichte sneeuwbui"},
    {86, "Sneeuwbui"},
    {87, "Bui met korrelhagel"},
    {88, "Zware bui met korrelhagel"},
    {89, "Hagelbui"},
    {90, "Zware hagelbui"},
    {91, "Regen na onweer"},
    {92, "Zware regen na onweer"},
    {93, "Hagel/sneeuw na onweer"},
    {94, "Zwaar hagel/sneeuw na onweer"},
    {95, "Onweer"},
    {96, "Onweer met hagel"},
    {97, "Zwaar onweer"},
    {98, "Onweer met veel wind"},
    {99, "Zwaar onweer met hagel"},
};
static_assert(isSorted(kWeatherTypes));

// The extended weather codes of the forecasts.
constexpr CodeText kExtendedWeatherTypes[] = {
    {-8, "Half bewolkt"},
    {-7, "Sneeuw en veel wind"},
    {-6, "Veel wind"},
    {-5, "IJzel"},
    {-4, "Dichte mist"},
    {-3, "Veel sneeuw"},
    {-2, "Extreem veel regen"},
    {-1, "Veel regen"},
    {1, "Onbewolkt"},
    {11, "Vrijwel onbewolkt"},
    {21, "Licht bewolkt"},
    {31, "Licht tot half bewolkt"},
    {40, "Opklaringen, eerst nog bewolkt"},
    {41, "Half bewolkt"},
    {42, "Opklaringen, later bewolkt"},
    {49, "Sluierbewolking"},
    {51, "Half tot zwaar bewolkt"},
    {61, "Zwaar bewolkt"},
    {71, "Overwegend geheel bewolkt"},
    {81, "Geheel bewolkt"},
    {101, "Nevel"},
    {180, "Droog, eerst nog veel wind"},
    {181, "Veel wind"},
    {182, "Droog, later veel wind"},
    {411, "Mistbanken"},
    {440, "Opklaringen, eerst nog mist"},
    {442, "Opklaringen, later mist"},
    {450, "Bewolkt, eerst nog mist"},
    {451, "Mist"},
    {452, "Bewolkt, later mist"},
    {471, "Dichte mist"},
    {491, "Aanvriezende mist"},
    {510, "Droog, eerst nog ijzel"},
    {511, "Lichte ijzel"},
    {512, "Droog, later ijzel"},
    {513, "Lichte ijzel, veel wind"},
    {514, "Lichte ijzel en mist"},
    {516, "IJzel overgaand in regen"},
    {517, "IJzel overgaand in sneeuw"},
    {531, "Matige ijzel"},
    {533, "Matige ijzel, veel wind"},
    {601, "Motregen"},
    {603, "Motregen, veel wind"},
    {604, "Motregen en mist"},
    {610, "Droog, eerst nog regen"},
    {611, "Lichte regen"},
    {612, "Droog, later regen"},
    {613, "Lichte regen, veel wind"},
    {614, "Lichte regen en mist"},
    {615, "Regen overgaand in ijzel"},
    {617, "Regen overgaand in sneeuw"},
    {631, "Matige regen"},
    {633, "Matige regen, veel wind"},
    {651, "Zware regen"},
    {653, "Zware regen, veel wind"},
    {680, "Droog, eerst nog regen/sneeuw"},
    {681, "Lichte regen en sneeuw"},
    {682, "Droog, later regen/sneeuw"},
    {683, "Lichte regen en sneeuw, veel wind"},
    {691, "Matige regen en sneeuw"},
    {693, "Matige regen en sneeuw, veel wind"},
    {710, "Droog, eerst nog sneeuw"},
    {711, "Lichte sneeuw"},
    {712, "Droog, later sneeuw"},
    {713, "Lichte sneeuw, veel wind"},
    {714, "Lichte sneeuw en mist"},
    {715, "Sneeuw overgaand in ijzel"},
    {716, "Sneeuw overgaand in regen"},
    {731, "Matige sneeuw"},
    {733, "Matige sneeuw, veel wind"},
    {751, "Zware sneeuw"},
    {753, "Zware sneeuw, veel wind"},
    {801, "Een enkele bui"},
    {803, "Een enkele bui, veel wind"},
    {810, "Droog, eerst nog buien"},
    {811, "Buien"},
    {812, "Droog, later buien"},
    {813, "Buien, veel wind"},
    {821, "Zware buien"},
    {823, "Zware buien, veel wind"},
    {830, "Droog, eerst nog regen/sneeuwbui"},
    {831, "Buien met regen/sneeuw"},
    {832, "Droog, later regen/sneeuwbui"},
    {833, "Buien met regen/sneeuw, veel wind"},
    {850, "Droog, eerst nog sneeuwbui"},
    {851, "Buien met sneeuw"},
    {852, "Droog, later sneeuwbui"},
    {853, "Buien met sneeuw, veel wind"},
    {870, "Droog, eerst nog hagelbui"},
    {871, "Buien, soms met hagel"},
    {872, "Droog, later hagelbui"},
    {873, "Buien met hagel, veel wind"},
    {910, "Droog, eerst nog onweer"},
    {911, "Buien, soms met onweer"},
    {912, "Droog, later onweer"},
    {931, "Winterse buien, ook onweer"},
    {951, "Onweer"},
    {953, "Onweer, veel wind"},
    {971, "Onweer en zware regen"},
    {1000, "Onbewolkt"},
    {1001, "Vrijwel onbewolkt"},
    {1002, "Licht bewolkt"},
    {1003, "Licht bewolkt"},
    {1004, "Half bewolkt"},
    {1005, "Half bewolkt"},
    {1006, "Zwaar bewolkt"},
    {1007, "Zwaar bewolkt"},
    {1008, "Geheel bewolkt"},
    {1010, "Nevel"},
    {1045, "Mist"},
    {1051, "Motregen"},
    {1061, "Lichte regen"},
    {1063, "Matige regen"},
    {1065, "Zware regen"},
    {1068, "Lichte regen en sneeuw"},
    {1069, "Matige regen en sneeuw"},
    {1071, "Lichte sneeuw"},
    {1073, "Matige sneeuw"},
    {1075, "Zware sneeuw"},
    {1080, "Lichte regen, ook opklaringen"},
    {1081, "Matige regen, ook opklaringen"},
    {1082, "Zware regen, ook opklaringen"},
    {1083, "Lichte regen en sneeuw, ook opklaringen"},
    {1084, "Matige regen en sneeuw, ook opklaringen"},
    {1085, "Lichte sneeuw, ook opklaringen"},
    {1086, "Matige sneeuw, ook opklaringen"},
    {1087, "Lichte bui met korrelhagel"},
    {1088, "Zware bui met korrelhagel"},
    {1091, "Lichte regen met onweer, ook opklaringen"},
    {1092, "Matige regen met onweer, ook opklaringen"},
    {1095, "Onweer"},
    {1097, "Zware regen met onweer"},
};
// Code 0 is a gap in this table: "Onbewolkt" has the codes 1 and 1000 here.
static_assert(isSorted(kExtendedWeatherTypes));

// Precipitation types.
constexpr CodeText kPrecipitationTypes[] = {
    {2, "-"}, {61, "Regen"}, {66, "IJzel"}, {68, "Regen en sneeuw"}, {71, "Sneeuw"}, {87, "Hagel"},
};
static_assert(isSorted(kPrecipitationTypes));

// Road-surface states.
constexpr CodeText kRoadConditions[] = {
    {0, "Droog"},
    {1, "Nat"},
    {2, "Regen"},
    {3, "Sneeuw"},
    {4, "IJzel"},
    {5, "Mist"},
    {6, "Motregen"},
    {7, "Lichte condensatie"},
    {8, "Zware condensatie"},
    {9, "Lichte rijp"},
    {10, "Zware rijp"},
    {11, "Bevriezing"},
    {12, "Hagel"},
    {13, "Condensatie"},
    {14, "Rijp"},
    {15, "Bevriezing snel"},
    {16, "Nat door sneeuwresten"},
    {17, "Zout en nat"},
    {18, "Zout en drogend"},
    {19, "Zout en droog"},
    {20, "Lage stroefheid"},
    {21, "Zeer gevaarlijke gladheid"},
};
static_assert(isSorted(kRoadConditions));

// Indexed by the sector of CompassSector, so the order is clockwise from north. Shorter names are
// padded on the left to keep the texts equally wide.
const char *const kCompass[16] = {"  N", "NNO", " NO", "ONO", "  O", "OZO", " ZO", "ZZO",
                                  "  Z", "ZZW", " ZW", "WZW", "  W", "WNW", " NW", "NNW"};

const QString kVariable = QStringLiteral("VAR");

} // namespace

// Rounds to the nearest sector in whole-number arithmetic, so no floating-point error can shift a
// boundary.
int CompassSector(int degrees)
{
    // Both 0 and 360 are accepted and end up in sector 0. The 999 of a variable wind is rejected
    // here, so callers must handle it themselves.
    if (degrees < 0 || degrees > 360)
        return -1;
    // Counts in tenths of a degree, where a sector is 225 wide. 3712 is 16 sectors (3600) plus
    // half a sector (112), which centres each sector on its direction; whole turns of 16 drop out
    // in the modulo. So 11 gives 3822 / 225 = 16 and sector 0, 12 gives 3832 / 225 = 17 and sector
    // 1, and 349 gives 7202 / 225 = 32 and sector 0 again.
    return ((degrees * 10 + 3712) / 225 + 16) % 16;
}

QString WindDirectionText(int degrees, int directionUnit)
{
    // Must precede the sector test, which would turn 999 into an empty text.
    if (degrees == 999)
        return kVariable;
    // Computed for the numeric unit too, because it doubles as the range check: 361 gives an empty
    // text there as well.
    const int sector = CompassSector(degrees);
    if (sector < 0)
        return QString();
    // The number is shown as it came in, so 0 and 360 stay distinct here although both are "  N"
    // as compass text.
    if (directionUnit == 2)
        return QString::number(degrees);
    return QString::fromLatin1(kCompass[sector]);
}

// The value is filled in for every unit, even when no text can be given, so callers can't take an
// empty text to mean a value of 0.
CloudCover CloudCoverText(int octas, int cloudUnit)
{
    switch (cloudUnit) {
    case 1: {
        // One word per octa, 0 to 8. They equal the texts of codes 0 to 8 in kWeatherTypes, so a
        // change of wording belongs in both places.
        static const char *const words[9] = {
            "Onbewolkt",    "Vrijwel onbewolkt", "Licht bewolkt", "Licht bewolkt", "Half bewolkt",
            "Half bewolkt", "Zwaar bewolkt",     "Zwaar bewolkt", "Geheel bewolkt"};
        // Guards the array index below; octas outside 0 to 8 keep their value but get no text.
        const bool known = octas >= 0 && octas <= 8;
        return {double(octas), known ? QString::fromLatin1(words[octas]) : QString()};
    }
    // No range check applies here: 9 octas are shown as "9".
    case 2:
        return {double(octas), QString::number(octas)};
    case 3: {
        // One octa is 12.5 percent, a factor a double holds exactly, so 3 octas are exactly 37.5.
        const double percent = octas * 12.5;
        // Zero and negative amounts share the text "0", while the value keeps its sign. This also
        // keeps a minus sign out of the digit count below.
        if (!(percent > 0))
            return {percent, QStringLiteral("0")};
        // One significant digit more than the integer part has: 12.5, 25, 100.
        const int digits = int(QString::number(std::trunc(percent), 'f', 0).size());
        // The 'g' format drops trailing zeros: 37.5 has two integer digits and is written with
        // three as "37.5", while 100 is written with up to four and stays "100".
        return {percent, QString::number(percent, 'g', digits + 1)};
    }
    default:
        return {double(octas), QString()};
    }
}

double ConvertWindSpeed(double metresPerSecond, int unit)
{
    switch (unit) {
    case 1:
        return metresPerSecond;
    case 2:
        return metresPerSecond * 3.6;
    case 4:
        return metresPerSecond * 1.945525292;
    // The bounds descend and the first one exceeded decides, so their order matters. For 10 m/s
    // the bound 8.2 at index 7 is the first below it, which gives 12 - 7 = 5.
    case 3: {
        static constexpr double lowerBounds[] = {32.4, 28.3, 24.1, 20.6, 16.9, 13.9,
                                                 10.8, 8.2,  5.1,  3.0,  1.5};
        for (int i = 0; i < int(std::size(lowerBounds)); ++i) {
            // The comparison is strict: a speed equal to a bound belongs to the lower force, so
            // exactly 32.4 gives 11.
            if (metresPerSecond > lowerBounds[i])
                return 12 - i;
        }
        // Reached at 1.5 m/s and below, calm included, so this unit does not return 0 for a wind
        // speed of 0.
        return 1;
    }
    default:
        return 0;
    }
}

// Has no rows for the negative warning codes, so those give an empty text here although
// WeatherTypeText knows them.
QString WeatherCodeToSymbolCode(int code)
{
    return textOf(kSymbolCodes, code);
}

QString WeatherTypeText(int code)
{
    return textOf(kWeatherTypes, code);
}

// Not interchangeable with WeatherTypeText, as the same number can mean something else: 61 is
// "Zwaar bewolkt" here and "Continu lichte regen" there.
QString WeatherTypeTextExtended(int code)
{
    return textOf(kExtendedWeatherTypes, code);
}

// Only exact codes match, with no rounding to a nearby type: 61 is "Regen" but 62 is empty. Code 2
// gives "-", which is not an empty text.
QString PrecipitationTypeText(int code)
{
    return textOf(kPrecipitationTypes, code);
}

QString RoadConditionText(int code)
{
    return textOf(kRoadConditions, code);
}

// Splits one number into two bounds: 1520 becomes "15-20" with mean 17.5, and 1500 becomes "15"
// with mean 15.
RangeValue DecodeRangeValue(double value)
{
    // Drops any fraction before splitting, so 1520.7 reads as 1520. The value must be finite and
    // fit a long long for the cast to be defined.
    const long long n = static_cast<long long>(std::trunc(value));
    const long long high = n / 100;
    const long long low = n % 100;
    // A low part of 0 means a single value, so a range whose second bound is 0 cannot be
    // expressed. A high part of 0 is still a range: 20 gives "0-20".
    if (low == 0)
        return {QString::number(high), double(high)};
    // Dividing by 2.0 keeps the half that integer division would lose.
    return {QString::number(high) + QLatin1Char('-') + QString::number(low), (high + low) / 2.0};
}
