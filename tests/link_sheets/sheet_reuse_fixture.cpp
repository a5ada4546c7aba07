// The sheet window and databases of the sheets tests, compiled into this program too.
#include "sheets/sheet_window_fixture.cpp"
