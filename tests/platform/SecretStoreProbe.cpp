// One call of the password store in a process of its own, so that each call opens its own
// connection to the session bus:
//     platform_secret_probe FALLBACK-FILE KEY-FILE SCOPE describe
//     platform_secret_probe FALLBACK-FILE KEY-FILE SCOPE store NAME   (the secret on stdin)
//     platform_secret_probe FALLBACK-FILE KEY-FILE SCOPE lookup NAME
// store prints where the secret went, lookup the secret; a failure exits 1 with the reason on
// stderr.
#include "platform/secret/SecretStore.h"

#include <QFile>
#include <QString>

#include <cstdio>

namespace {

void print(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    const auto store =
        OpenSecretStore(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[1]),
                        QString::fromLocal8Bit(argv[2]));
    const QByteArray action = argv[4];
    if (action == "describe") {
        print(stdout, store->describe());
        return 0;
    }
    if (argc < 6)
        return 2;
    const QString name = QString::fromLocal8Bit(argv[5]);
    QString error;
    if (action == "store") {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return 2;
        if (!store->store(name, QString::fromUtf8(in.readAll()), &error)) {
            print(stderr, error);
            return 1;
        }
        print(stdout, store->describe());
        return 0;
    }
    if (action == "lookup") {
        const auto secret = store->lookup(name, &error);
        if (!secret) {
            print(stderr, error);
            return 1;
        }
        print(stdout, *secret);
        return 0;
    }
    return 2;
}
