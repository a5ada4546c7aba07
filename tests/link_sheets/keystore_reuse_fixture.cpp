// Cheap keystores of the keystore files tests, compiled into this program too.
#include "keystore_files/keystore_files_fixture.cpp"
