#pragma once

#include <QString>

#include <functional>

// The error box through which TRV reports file and database failures, and the trace call.
// The box goes through a replaceable sink: the programs install a message box, tests a
// recorder. Safe to call from any thread; the caller never waits for the box.
using ErrorSink = std::function<void(const QString &caption, const QString &message)>;

// Installs the sink and returns the one it replaces; an empty sink restores the default, which
// writes the message to the program's standard error.
ErrorSink SetErrorSink(ErrorSink sink);

// " <text>: (<argument>) ", without the text when none is given; captioned "Fout".
QString LastErrorMessage(const QString &text, const QString &argument);
void ShowLastError(const QString &text, const QString &argument);

// Placed throughout the program; writes nothing.
inline void WriteTrace(const QString &) {}
