// The keystore files tests' helpers (cheap keystores, a scripted file context),
// compiled into this program too.
#include "keystore_files/keystore_files_fixture.cpp"
