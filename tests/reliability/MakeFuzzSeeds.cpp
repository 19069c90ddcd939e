// Writes the fuzz targets' seed inputs from the classes' own writers and the test generators,
// or (--check) compares them with the committed ones, so that the corpus can always be rebuilt:
//     reliability_fuzz_seeds [--check] tests/reliability/fuzz/corpus
#include "client/base/ClientEnvironment.h"
#include "client/base/ClientSettings.h"
#include "client/base/ClientSettingsFile.h"
#include "client/base/clsEncrypt.h"
#include "client/base/modMain.h"
#include "client/session/clsMessages.h"
#include "core/ElementSettingsDef.h"
#include "core/FetchSettings.h"
#include "core/MapSettings.h"
#include "core/PresentationSets.h"
#include "core/ProgramSettings.h"
#include "core/TSysInfo.h"
#include "core/UserSettings.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Cp1252.h"
#include "platform/zip/ZipArchive.h"
#include "tests/fixtures/CityFileWriter.h"
#include "tests/fixtures/EnsembleWriter.h"
#include "tests/fixtures/IndexRecordWriter.h"
#include "tests/fixtures/NormalenWriter.h"
#include "tests/fixtures/OverlayWriter.h"
#include "tests/fixtures/PictureWriter.h"
#include "tests/fixtures/RadarFileWriter.h"
#include "tests/fixtures/SampleMaps.h"
#include "tests/fixtures/StationDataWriter.h"
#include "tests/fixtures/StationFileWriter.h"
#include "tests/fixtures/TaskFileWriter.h"
#include "tests/fixtures/ZipWriter.h"
#include "tests/reliability/fuzz/ClientFuzzRun.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/SilentBoxes.h"
#include "tests/support/Canary.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QPolygon>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

using Seeds = std::map<std::pair<QString, QString>, QByteArray>;

// 2024-03-05 12:00
constexpr double kNow = 45356.5;

// Fills the seeds of four settings records. Each record is seeded once with its defaults or
// standard values, and once with some of its fields changed, so that a fuzz run starts from both.
void settingsRecords(Seeds &seeds)
{
    // The clock handed over is fixed at kNow. Records built from the machine's own time could
    // differ from run to run, and --check compares byte for byte.
    const TSysInfo sysInfo([] { return kNow; });
    ProgramSettings program = ProgramSettings::Defaults(sysInfo);
    seeds[{"program_ini", "defaults"}] = program.ToBytes();
    // The same object is changed and written again, so this seed differs from "defaults" only by
    // the fields set here.
    program.AktueelDataPath = QStringLiteral("C:/Tarvola/Data/Aktueel");
    program.CurrentDataPath = QStringLiteral("D:/Archief/Maart");
    program.DebugLevel = 3;
    seeds[{"program_ini", "paths"}] = program.ToBytes();

    UserSettings user = UserSettings::Defaults();
    seeds[{"user_ini", "defaults"}] = user.ToBytes();
    user.UserCode = QStringLiteral("boer-0612");
    user.PassWord = QLatin1String(canary::kUserPassword);
    user.ProxyServerName = QStringLiteral("proxy.example.nl");
    user.ProxyServerUserCode = QStringLiteral("boer");
    user.useProxy = true;
    user.CopyFolder = QStringLiteral("C:/Kopie");
    user.Regions = {3, 7, 12};
    // The count is a field of its own beside the list, so it is set to match the three regions
    // above.
    user.RegionCount = 3;
    seeds[{"user_ini", "proxy_and_regions"}] = user.ToBytes();

    seeds[{"comm_ini", "defaults"}] = FetchSettings::Defaults(kNow).ToBytes();
    FetchSettings fetch = FetchSettings::Defaults(kNow);
    fetch.OphNeerslagbeelden = true;
    fetch.OphNslRecentAantal = 12;
    fetch.OphTijdvak = true;
    // A period of two days up to the fixed clock: 45354.5 to 45356.5, which is 3 March 12:00 to 5
    // March 2024 12:00.
    fetch.OphTijdvakVan = kNow - 2;
    fetch.OphTijdvakTot = kNow;
    seeds[{"comm_ini", "radar_period"}] = fetch.ToBytes();

    seeds[{"mappres_ini", "standard"}] = MapSettings::Standard(sysInfo).ToBytes();
    MapSettings map = MapSettings::Standard(sysInfo);
    map.SetStandardIntervals(5, 10);
    map.Blocks[MapSettings::Gb].DrawRoads = true;
    seeds[{"mappres_ini", "intervals"}] = map.ToBytes();
}

// Makes a rule that compares with a fixed value: Rule1IsValue is set and the value goes to
// Rule1ValueDest. The font fields are the same in each rule, so the seeds' rules differ only by
// source, function and value.
ElementSettingsDef rule(int source, int function, float value)
{
    ElementSettingsDef d;
    d.Rule1ElementSource = source;
    // The field is one signed byte, so a function number has to lie within -128 to 127 to come
    // through unchanged.
    d.Rule1Function = static_cast<std::int8_t>(function);
    d.Rule1IsValue = 1;
    d.Rule1ValueDest = value;
    d.FontColorOn = 1;
    d.FontColor = 0x000000FF;
    d.Bold = 1;
    return d;
}

void presentationSets(Seeds &seeds)
{
    PresentationSets built;
    seeds[{"presset_ini", "built_in"}] = built.ToBytes();
    PresentationSets sets;
    // List 2 gets one rule and list 17 gets two, so the seed holds lists of different lengths
    // beside those left as they were built.
    sets.GetRuleList(2)->PushBack(new ElementSettingsDef(rule(45, 1, 25.0f)));
    sets.GetRuleList(17)->PushBack(new ElementSettingsDef(rule(16, 3, 0.5f)));
    sets.GetRuleList(17)->PushBack(new ElementSettingsDef(rule(46, 5, -1.0f)));
    // The length is given because the bytes contain zeros. Without it QByteArray would stop at the
    // first zero and keep only the byte 0x01 of these twelve.
    sets.SetEpsDispList(QByteArray("\x01\x00\x00\x00\x2d\x00\x00\x00\x00\x00\x00\x00", 12));
    seeds[{"presset_ini", "rules_and_ensemble"}] = sets.ToBytes();

    PresentationSets::RuleList rules;
    rules.PushBack(new ElementSettingsDef(rule(45, 2, 30.0f)));
    rules.PushBack(new ElementSettingsDef(rule(4, 4, 2.5f)));
    // WriteRuleFile writes to a path, not into a byte array, so the rules take a detour through a
    // temporary folder that goes away with this function.
    QTemporaryDir dir;
    PresentationSets::WriteRuleFile(&rules, dir.filePath("two.rul"));
    QFile file(dir.filePath("two.rul"));
    file.open(QIODevice::ReadOnly);
    seeds[{"rule_file", "two_rules"}] = file.readAll();
}

void stationFiles(Seeds &seeds)
{
    seeds[{"nlstat_dat", "three_stations"}] =
        StationFileWriter::encode({{6260, "De Bilt", 260, 1, 140, 455},
                                   {6380, "Maastricht", 380, 2, 180, 610},
                                   {6235, "De Kooy", 235, 3, 120, 120}});
    // A name of 40 equal letters, far longer than the three real ones above, to try a reader's
    // handling of the name's length.
    seeds[{"nlstat_dat", "long_name_and_tail"}] =
        StationFileWriter::encode({{6344, QByteArray(40, 'R'), 344, 4, 100, 400}}, 30);
    // Day 45292.0 is 1 January 2024 on the scale of kNow, 64 days before 5 March.
    seeds[{"normalen_dat", "season"}] =
        NormalenWriter::encode(NormalenWriter::season(6260, 45292.0, 6));
    seeds[{"normalen_dat", "cut_short"}] =
        NormalenWriter::encode(NormalenWriter::season(6380, 45292.0, 2), 7);
}

// [length of the value to write][value][the file]
QByteArray iniInput(const QByteArray &value, const QByteArray &file)
{
    // The length takes one byte, so a value may have at most 255 bytes. " quoted " gives the byte
    // 8, then its eight characters, then the file.
    return QByteArray(1, static_cast<char>(value.size())) + value + file;
}

void iniFiles(Seeds &seeds)
{
    IniFile ini;
    ini.writeString(QStringLiteral("Settings"), QStringLiteral("SMTPServer"),
                    QStringLiteral("smtp.example.nl"));
    ini.writeString(QStringLiteral("Settings"), QStringLiteral("Email"),
                    QStringLiteral("boer@example.nl"));
    // The spaces around the value are meant: they show whether a reader gives back the outer
    // blanks that were written.
    ini.writeString(QStringLiteral("Server"), QStringLiteral("Url"),
                    QStringLiteral(" kdx.example "));
    ini.writeInteger(QStringLiteral("Server"), QStringLiteral("Port"), 21);
    seeds[{"ini_file", "written"}] = iniInput(" quoted ", ini.toBytes());
    // What a person may leave in such a file: a comment, a section that comes twice, blanks inside
    // the brackets, a quoted value and a line with no key before its equals sign. The lines end in
    // a bare line feed.
    seeds[{"ini_file", "hand_edited"}] =
        iniInput("nieuw", "; kept as it is\n[Defaults]\nLogErrorsOnly = False\n\n[ leeg ]\n"
                          "sleutel=\"a\"\n=zonder naam\n[Defaults]\nTweede=1\n");
}

// Lets the client's own classes write a settings file in a temporary folder, then makes the cipher
// inputs. Those are laid out as a selector byte, the alphabet if the selector is 1, the key's
// length in one byte, the key, and the text.
void clientFiles(Seeds &seeds)
{
    QTemporaryDir dir;
    ClientEnvironment env;
    env.ProgramFolder = dir.path();
    ClientSettings settings;
    SilentBoxes boxes;
    modMain main(env, settings, boxes);
    ClientSettingsFile file(main, dir.filePath("registry.ini"));
    // The read comes before the fields are filled, so that nothing it loads can replace them ahead
    // of the write.
    file.ReadIniFile();
    settings.SMTPServer = QStringLiteral("smtp.example.nl");
    settings.Email = QStringLiteral("boer@example.nl");
    settings.Username = QStringLiteral("boer");
    settings.Password = QLatin1String(canary::kClientPassword);
    settings.DefaultPath[0] = {QStringLiteral("Meteo"), QStringLiteral("Meteo/"), QString()};
    settings.DefaultPath[25] = {QStringLiteral("Corvell"), QStringLiteral("InBox/"),
                                QStringLiteral("replace")};
    file.WriteIniFile();
    // The bytes are read back from the path the object itself reports, after WriteIniFile has
    // returned.
    QFile written(file.Path());
    written.open(QIODevice::ReadOnly);
    seeds[{"kdxclient_ini", "written"}] = written.readAll();

    const QByteArray key = cp1252::encode(clsEncrypt::DefaultKeyString());
    const QByteArray password = canary::kClientPassword;
    // Selector 0 has no alphabet after it: the key's length follows at once. The length is one
    // byte, so the encoded key may have at most 255.
    seeds[{"password_cipher", "installation_default"}] =
        QByteArray(1, '\0') + QByteArray(1, static_cast<char>(key.size())) + key + password;
    QByteArray ordered;
    // Runs over the 95 printable ASCII characters. The bound must stay below 0x7f: where char is
    // signed, c could never exceed 0x7f and the loop would not end.
    for (char c = 0x20; c <= 0x7e; ++c)
        ordered += c;
    ordered += "\xeb\xef";
    // The alphabet goes in without a length: it is 97 bytes, the 95 above and two more. Then come
    // the length 3, the key "abc" and the text.
    seeds[{"password_cipher", "own_alphabet"}] =
        QByteArray(1, '\1') + ordered + QByteArray(1, 3) + "abc" + password;
}

// Server texts written by hand, since no writer makes them. In the passive reply the last two
// numbers give the port: 195 * 256 + 80 = 50000.
void serverReplies(Seeds &seeds)
{
    // The three lines cover a file, a folder and a link. The first date has a time and no year,
    // the other two a year and no time, and 29 February exists only in a leap year such as 2024.
    seeds[{"ftp_listing", "unix"}] =
        "-rw-r--r--   1 owner    group        10240 Mar 03 10:15 data.bin\r\n"
        "drwxr-xr-x   2 owner    group         4096 Jan 12  2023 archive\r\n"
        "lrwxrwxrwx   1 owner    group           12 Feb 29  2024 link -> data.bin\r\n";
    // The same file and folder as in the unix listing, with month, day and year in digits, a
    // 12-hour clock, and <DIR> where a size would be.
    seeds[{"ftp_listing", "dos"}] = "03-03-24  10:15AM                10240 data.bin\r\n"
                                    "01-12-23  09:00PM       <DIR>          archive\r\n";
    // A piece size byte, then what a server says during a log-in and a passive download.
    seeds[{"ftp_reply", "log_in_and_download"}] =
        "\x07"
        "220-Welcome\r\n220 Ready.\r\n331 Password required.\r\n230 Logged in.\r\n"
        "257 \"/home\\ftp\" is the current directory.\r\n200 Type set.\r\n"
        "227 Entering Passive Mode (127,0,0,1,195,80).\r\n150 Opening.\r\n"
        "226 Transfer complete.\r\n";
    // Only a line with the opening code and a space ends a multi-line reply, so "220 not the end"
    // must not end the one opened by 230. The size byte stands in a literal of its own because a
    // hex escape takes in every hex digit that follows: "\xff230" would be one escape.
    seeds[{"ftp_reply", "multi_line_with_other_codes"}] =
        "\xff"
        "230-Welcome aboard.\r\n  a line without the code\r\n230-Second line.\r\n"
        "220 not the end\r\n230 Logged in.\r\n";
    // As in ftp_reply, one byte comes before the server's text: 5 here, 0xff in the next seed.
    // EHLO's answer runs over three lines and ends at "250 HELP".
    seeds[{"smtp_reply", "dialogue"}] = "\x05"
                                        "220 mail.example ESMTP\r\n250-mail.example\r\n"
                                        "250-SIZE 1000000\r\n250 HELP\r\n250 OK\r\n"
                                        "354 End data with <CR><LF>.<CR><LF>\r\n250 queued\r\n";
    // The first line ends in a bare line feed and the second in the usual pair, so both endings
    // meet in one input.
    seeds[{"smtp_reply", "refusal"}] = "\xff"
                                       "220 ready\n550 5.1.1 <x@example.nl>: unknown\r\n";
}

void providerFiles(Seeds &seeds)
{
    // The importer targets' clock: 10 March 2024 12:00.
    const double now = 45361.5;
    // A quarter of a day before the clock, so 06:00 on 10 March 2024.
    seeds[{"index_record", "forecast"}] = IndexRecordWriter::encode(
        IndexRecordWriter::at(now - 0.25, 1, "Wk0108aa.dat", "Korte termijn regio 1"));
    seeds[{"index_record", "other_case_and_long"}] =
        IndexRecordWriter::encode(IndexRecordWriter::at(now, 7, "data.dat", "Waarnemingen"), 96);
    // The file name climbs out of its folder with a backslash, and the description is empty.
    seeds[{"index_record", "up_a_folder"}] =
        IndexRecordWriter::encode(IndexRecordWriter::at(now, 1, "..\\up.dat", ""));

    const QList<int> stations{6260, 6380};
    // Puts one byte in front of the data. For the ensemble and wepsinfo seeds below, that byte is
    // the separator itself.
    const auto kind = [](char selector, const QByteArray &data) {
        return QByteArray(1, selector) + data;
    };
    seeds[{"station_data", "short_forecast"}] =
        kind(0, StationDataWriter::encode(StationDataWriter::series(stations, now, 3, 1)));
    seeds[{"station_data", "hourly_observations"}] =
        kind(3, StationDataWriter::encode(StationDataWriter::series(stations, now - 0.5, 2, 1)));
    seeds[{"station_data", "national_supplement_cut_short"}] = kind(
        '\x84', StationDataWriter::encode(StationDataWriter::series({6235}, now - 1, 2, 1), 40));

    const QList<EnsembleWriter::Curve> plume = EnsembleWriter::plume(6260, 7, now - 0.5, 2);
    // The same character goes in front and into the writer. If the two differed, the first byte
    // would not name the separator the lines were written with.
    seeds[{"ensemble", "plume"}] = kind('|', EnsembleWriter::encode(plume, '|'));
    // value(0) gives a copy, so the time and the gap set below touch this one curve and not the
    // plume.
    EnsembleWriter::Curve dashed = plume.value(0);
    dashed.modelDtg = EnsembleWriter::dashedDtg(now - 1);
    dashed.values[3] = std::nullopt;
    seeds[{"ensemble", "dashed_time_and_gap"}] = kind(';', EnsembleWriter::line(dashed, ';'));

    // The third name holds a letter outside ASCII, so the seed also covers the encoding of names.
    seeds[{"wepsinfo_dat", "names"}] =
        kind('|', EnsembleWriter::wepsInfo({{260, 1, "De Bilt"},
                                            {7, 2, "Temperatuur"},
                                            {6, 1, QString::fromUtf8("Z\u00fcrich")}}));
}

// [view: bit 0 forecast, bits 1 to 3 zoom, bits 4 to 7 scroll][the file]
void radarFiles(Seeds &seeds)
{
    // Packs the view into the first byte. 0x12 is 0001 0010 in bits: no forecast, zoom 1, scroll
    // 1. 0x39 is 0011 1001: forecast, zoom 4, scroll 3.
    const auto view = [](int bits, const QByteArray &file) {
        return QByteArray(1, static_cast<char>(bits)) + file;
    };
    const int seed = 13061234;
    // The rows through the heart of a measured raster's rain, the raster cut short after them:
    // the whole 64 KB raster would make every input that large and the run slow.
    const RadarFileWriter::Grid field = RadarFileWriter::valueField(seed);
    // The band reaches from heart - 7 to heart + 6: for a heart at row 100, rows 93 to 106. The
    // heart must therefore lie at least 7 rows below the top and have 6 rows after it.
    const int bandRows = 14;
    const auto painted = [&](int row) {
        return std::count_if(field.cells.begin() + std::ptrdiff_t(row) * field.columns,
                             field.cells.begin() + std::ptrdiff_t(row + 1) * field.columns,
                             [](std::uint8_t v) { return v != 0; });
    };
    // Finds the row with the most non-zero cells. The comparison is strict, so the first of
    // several equal rows is kept, and a field with no rain at all would leave row 0.
    int heart = 0;
    for (int row = 0; row < field.rows; ++row)
        if (painted(row) > painted(heart))
            heart = row;
    RadarFileWriter::Grid band(field.columns, bandRows);
    for (int r = 0; r < bandRows; ++r)
        for (int c = 0; c < field.columns; ++c)
            band.at(c, r) = field.at(c, heart - bandRows / 2 + r);
    // Zoomed out and scrolled so that the rain's left half is in the picture.
    seeds[{"nl_radar_image", "measured_raster_band"}] =
        view(0x12, RadarFileWriter::nlVersion2(band, RadarFileWriter::keyOf(seed)));
    const QByteArray rows = RadarFileWriter::nlForecast(seed);
    seeds[{"nl_radar_image", "forecast_rows"}] = view(0x01, rows);
    // Half the bytes of the seed above, so the data ends before the rows do, at another zoom and
    // scroll.
    seeds[{"nl_radar_image", "rows_cut_short_zoomed"}] = view(0x39, rows.left(rows.size() / 2));
    seeds[{"dl_radar_image", "forecast_patch"}] = view(
        0x01, RadarFileWriter::halfByte(RadarFileWriter::classField(60, 40, seed, true), 20, 30));
    // One row of each highest class from a measured map, at the map's width: the whole map
    // would make every input that large, and a paint decodes its stream once per class.
    const RadarFileWriter::Grid map = RadarFileWriter::classField(
        RadarFileWriter::kDlColumns, RadarFileWriter::kDlRows, seed, false);
    // The first row found for each highest class from 0 to 6. A class that is no row's highest
    // adds nothing, so there are at most seven.
    std::vector<int> picked;
    for (int highest = 0; highest <= 6; ++highest) {
        for (int row = 0; row < map.rows; ++row) {
            const auto cells = map.cells.begin() + std::ptrdiff_t(row) * map.columns;
            // Equality matters: a row counts for the class that is its maximum, not for each lower
            // class that it also holds.
            if (*std::max_element(cells, cells + map.columns) == highest) {
                picked.push_back(row);
                // Leaves only the search through the rows, and the next class starts again at row
                // 0.
                break;
            }
        }
    }
    // Sized by what was found: if one class had no row, the grid would have six rows and no blank
    // one.
    RadarFileWriter::Grid rowOfEach(map.columns, int(picked.size()));
    for (int r = 0; r < rowOfEach.rows; ++r)
        for (int c = 0; c < map.columns; ++c)
            rowOfEach.at(c, r) = map.at(c, picked[std::size_t(r)]);
    seeds[{"dl_radar_image", "measured_row_of_each_class"}] =
        view(0x22, RadarFileWriter::halfByte(rowOfEach, 0, 0));
    seeds[{"gb_radar_image", "measured_patch_zoomed"}] =
        view(0x08, RadarFileWriter::halfByte(RadarFileWriter::classField(50, 50, seed, false), 10,
                                             10, 17));
    // Seven bytes written by hand, not by the writer, for a file that lacks the usual beginning.
    seeds[{"gb_radar_image", "no_header"}] = view(0x01, QByteArray::fromHex("05000000001555"));
}

void mapFiles(Seeds &seeds)
{
    const auto view = [](int bits, const QByteArray &file) {
        return QByteArray(1, static_cast<char>(bits)) + file;
    };
    // Copied into a map so that files can be picked by name. The names below must match those of
    // SampleMaps exactly: operator[] gives an empty array for an unknown one, and the seed would
    // be the view byte alone.
    QMap<QString, QByteArray> sample;
    for (const auto &[name, bytes] : SampleMaps::files())
        sample[name] = bytes;
    seeds[{"overlay_lines", "nl_rails"}] = view(0x01, sample["Overlays/NlRails.dat"]);
    seeds[{"overlay_lines", "dl_borders_zoomed"}] = view(0x12, sample["Overlays/DlBorders.dat"]);
    seeds[{"overlay_lines", "gb_roads_tail"}] =
        view(0xE3, sample["Overlays/GbRoads1.dat"] + QByteArray(5, char(0x40)));
    seeds[{"overlay_polygons", "nl_water"}] = view(0x00, sample["Overlays/NlWater.dat"]);
    seeds[{"overlay_polygons", "gb_land_zoomed"}] = view(0x0F, sample["Overlays/GbLand.dat"]);
    const QPolygon square({QPoint(20, 20), QPoint(400, 20), QPoint(400, 400), QPoint(20, 400)});
    // The second polygon states 900 points but is given the square's four, so a reader that trusts
    // the count runs past the end of the file.
    seeds[{"overlay_polygons", "head_promises_too_much"}] =
        view(0x02, OverlayWriter::header(2, 4) + OverlayWriter::polygon(4, square) +
                       OverlayWriter::polygon(900, square));
    // Again the second polygon's count is wrong, this time below zero. A reader must refuse it
    // before using it as a size.
    seeds[{"overlay_polygons", "negative_head"}] =
        view(0x03, OverlayWriter::header(3, 1) + OverlayWriter::polygon(4, square) +
                       OverlayWriter::polygon(-2, square));
    // At most the first 20 places, to keep the input small.
    seeds[{"city_dat", "sample_places"}] =
        CityFileWriter::encode(SampleMaps::places(SampleMaps::Dl).mid(0, 20));
    // Each field at an extreme: long texts, a name made wholly of a byte outside ASCII, the lowest
    // and highest signed 16-bit numbers as the position, and the highest unsigned one as the
    // region.
    CityFileWriter::Record full;
    full.code = "ABCDEFGH";
    full.name = QByteArray(60, char(0xE9));
    full.further = "0123456789AB";
    full.mapX = -32768;
    full.mapY = 32767;
    full.region = 65535;
    seeds[{"city_dat", "full_fields_and_tail"}] = CityFileWriter::encode({full, full}, 40);
}

void pictures(Seeds &seeds)
{
    using Style = PictureWriter::Style;
    seeds[{"jpeg_picture", "baseline_colour"}] = PictureWriter::jpeg(32, 24, 5);
    // Style's members that are not named here keep their defaults.
    seeds[{"jpeg_picture", "progressive_grey"}] =
        PictureWriter::jpeg(24, 16, 9, Style{.grey = true, .progressive = true});
    seeds[{"jpeg_picture", "full_chroma_progressive"}] = PictureWriter::jpeg(
        16, 16, 3, Style{.progressive = true, .fullChroma = true, .quality = 50});
    const QByteArray cut = PictureWriter::jpeg(40, 8, 2);
    // Multiplies before it divides: 1000 bytes give 666, whereas 2 / 3 worked out first would be 0
    // and leave nothing.
    seeds[{"jpeg_picture", "cut_short"}] = cut.left(cut.size() * 2 / 3);
}

// Returns the bytes of an archive made by ZipWriter. It writes to a path, so the file is made in a
// temporary folder, which is removed on return.
QByteArray zipped(const QList<ZipWriter::Entry> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("seed.zip");
    ZipWriter::write(path, entries);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void archives(Seeds &seeds)
{
    // One fixed time for all the entries. An archive stores its entries' times, so the current
    // time would make --check report a difference on each run.
    const QDateTime stamp(QDate(2024, 3, 10), QTime(11, 0));
    // A matching pair: the index record names the data file that lies beside it in the archive.
    seeds[{"zip_extract", "provider_archive"}] = zipped(
        {{"Wk0108aa.inf",
          IndexRecordWriter::encode(
              IndexRecordWriter::at(45361.25, 1, "Wk0108aa.dat", "Korte termijn")),
          stamp},
         {"Wk0108aa.dat",
          StationDataWriter::encode(StationDataWriter::series({6260}, 45361.5, 2, 1)), stamp}});
    // A subfolder, a name that climbs out, one with a drive, and Header.TXT, which meets
    // sub/header.txt if folders and letter case are ignored.
    seeds[{"zip_extract", "folders_and_hostile_names"}] =
        zipped({{"sub/header.txt", "Afzender=Corvell\r\n", stamp},
                {"../x", "up", stamp},
                {"C:\\x", "drive", stamp},
                {"Header.TXT", "twice", stamp}});
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void sessionFiles(Seeds &seeds)
{
    QTemporaryDir dir;
    TaskFileWriter writer(dir.path());
    const QDateTime at(QDate(2024, 3, 5), QTime(14, 3));
    writer.AddFile(2, "*.zip", at);
    const QString radar = writer.AddFile(2, "R1081215.zip", at);
    seeds[{"task_file", "radar"}] = fileBytes(dir.filePath(radar));
    // Starts the writer afresh, so that the station data task does not follow on from the radar
    // ones.
    writer.Restart();
    const QString data = writer.AddFile(7, "Wk0108aa.zip", at);
    // Further lines are added behind what the writer made, among them an owner that climbs out of
    // its folder.
    seeds[{"task_file", "station_data"}] = fileBytes(dir.filePath(data)) +
                                           "unzip = true\r\nmindate = 2024-03-01\r\n"
                                           "owner = ..\\up\r\nfile = x.zip\r\n";

    // One reference with a wildcard, backslashes and a destination, and one plain path with
    // neither.
    const QByteArray request = "TO = kdx@example.nl\r\nSubject = Weekly report\r\n[Files]\r\n"
                               "Out\\data\\r*.txt = METEO\r\nOut/x.txt\r\n";
    seeds[{"request_file", "two_references"}] = request;
    // Three references that lead out of the outgoing folder, by a leading "..", by a ".." in the
    // middle and by an absolute path, and then one ordinary one.
    seeds[{"request_file", "reaching_out"}] = "to = kdx@example.nl\r\n[files]\r\n"
                                              "../kdxclient.ini\r\nOut/../Home/id_rsa = X\r\n"
                                              "/etc/hostname\r\nOut/x.txt = CORVELL\r\n";

    // The header the client itself writes into an outgoing message, as an incoming one.
    ClientFuzzRun &run = ClientFuzzRun::instance();
    // Has to come before the writes below: building the tree removes the whole client folder and
    // all that is in it.
    run.prepare();
    const FuzzScratch &scratch = FuzzScratch::instance();
    scratch.write("client/Out/a.txt", "a");
    scratch.write("client/Out/kdxclient.ini", "replaced");
    scratch.write("client/Task/msg.put", "to = kdx@example.nl\r\nsubject = Levering\r\n"
                                         "[Files]\r\nOut/a.txt = METEO\r\n"
                                         "Out/kdxclient.ini = CORVELL\r\n");
    // Handles the task file just written. The archive it leaves in Out is the one looked for next.
    clsMessages(run.main, run.session, run.zip).ProcessOutBox();
    QDirIterator archives(run.path("Out"), {"*.zip"}, QDir::Files);
    // With no archive in Out, neither header_txt seed is made.
    if (archives.hasNext()) {
        // A folder beside the client's, so that unpacking cannot touch the client's own files.
        const QString unpacked = scratch.folder() + "/seed";
        ziparchive::extractAll(archives.next(), unpacked);
        const QByteArray header = fileBytes(unpacked + "/header.txt");
        seeds[{"header_txt", "as_the_client_writes_it"}] = header;
        // The client's real header with three more lines, whose names and destinations use ".."
        // with both kinds of slash.
        seeds[{"header_txt", "names_reaching_out"}] =
            header + "../a.txt = METEO\r\n..\\kdxclient.ini = ..\r\na.txt = ../../x\r\n";
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // The option counts only as the first argument. After the folder it would be ignored and the
    // seeds written.
    const bool check = args.value(0) == QLatin1String("--check");
    // value() gives an empty string when the argument is missing, so no arguments and a lone
    // --check both end at the usage text with status 2.
    const QString folder = args.value(check ? 1 : 0);
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: reliability_fuzz_seeds [--check] CORPUS-FOLDER\n");
        return 2;
    }
    // Keyed by target and seed name, so a name used twice within a target would keep only the
    // later bytes. All the seeds are made before the first file is touched.
    Seeds seeds;
    settingsRecords(seeds);
    presentationSets(seeds);
    stationFiles(seeds);
    iniFiles(seeds);
    clientFiles(seeds);
    serverReplies(seeds);
    providerFiles(seeds);
    radarFiles(seeds);
    mapFiles(seeds);
    pictures(seeds);
    archives(seeds);
    sessionFiles(seeds);

    int differences = 0;
    for (const auto &[place, bytes] : seeds) {
        // The target is the folder and the seed name the file: program_ini/defaults below the
        // corpus folder, for example.
        const QString path =
            folder + QLatin1Char('/') + place.first + QLatin1Char('/') + place.second;
        QFile file(path);
        if (check) {
            // A missing file counts as a difference too. The loop goes on, so one run names all
            // the files that differ.
            if (!file.open(QIODevice::ReadOnly) || file.readAll() != bytes) {
                std::fprintf(stderr, "differs from what the writers make: %s\n", qPrintable(path));
                ++differences;
            }
            continue;
        }
        // Does nothing when the folder is already there, as it is from a target's second seed on.
        QDir().mkpath(folder + QLatin1Char('/') + place.first);
        // Unlike a difference, a failed write ends the run at once, and the seeds after it in the
        // map's order are not written.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    if (differences > 0)
        std::fprintf(stderr, "run reliability_fuzz_seeds %s to make them anew\n",
                     qPrintable(folder));
    // 0 when all was written or all matched, 1 for a difference.
    return differences == 0 ? 0 : 1;
}
