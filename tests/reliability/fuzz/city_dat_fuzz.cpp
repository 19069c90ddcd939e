// Place files: whole 84-byte records are the table; a remainder is ignored.
#include "core/Errorhandling.h"
#include "core/TCity.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

FUZZ_TARGET(city_dat)
{
    const FuzzScratch &scratch = FuzzScratch::instance();
    SetErrorSink([](const QString &, const QString &) {});
    const QByteArray bytes = FuzzScratch::bytes(data, size);
    FUZZ_CHECK(scratch.write(QStringLiteral("NlCity.dat"), bytes));
    const TCity places(scratch.folder(), QStringLiteral("NlCity.dat"), 1.0f, 1.3333334f);
    FUZZ_CHECK(places.Count() == bytes.size() / CityRecord::kSize);
    for (int i = 0; i < places.Count(); ++i) {
        QString name;
        FUZZ_CHECK(places.GetName(i, name));
        FUZZ_CHECK(name.size() <= CityRecord::kNameSize);
        const std::optional<TCity::Place> place = places.GetPlace(i);
        FUZZ_CHECK(place && place->Code.size() <= CityRecord::kCodeSize &&
                   place->Further.size() <= CityRecord::kFurtherSize);
        // A place is always found at its own position, or an earlier one just as near.
        const std::optional<TCity::Nearest> near = places.FindNearest(place->X, place->Y);
        FUZZ_CHECK(near && near->Index <= i && near->Found.X == place->X &&
                   near->Found.Y == place->Y);
    }
    QString name;
    FUZZ_CHECK(!places.GetName(places.Count(), name));
    return 0;
}
