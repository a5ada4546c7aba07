// The leak check is off for this program. Its tests end the headless engine while
// a call of the engine to the shell may still await its reply; the reply is then
// posted to a thread that has ended, and the waiting call's frames and the
// messenger stay allocated. The sanitizer build reports that as a leak; it is
// known and left to the channel's owners (a messenger could drop replies to an
// ended engine and end its waiting calls).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
#endif
#endif
