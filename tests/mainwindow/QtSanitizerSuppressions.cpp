// Qt is not built with the thread sanitizer, and its event queue locks with futexes the
// sanitizer cannot see: a message posted on the fetch thread and handled, then freed, on the
// main thread would be reported as a race. Only the queue's hand-over is left out.
extern "C" const char *__tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "race:QCoreApplication::postEvent\n"
           "race:QCoreApplication::notifyInternal2\n"
           "race:QCoreApplicationPrivate::sendPostedEvents\n";
}
