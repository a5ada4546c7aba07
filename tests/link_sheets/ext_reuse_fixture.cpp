// The external-interface fixture (fake service, fake node, a wallet), compiled into this program too.
#include "extinterface/ext_flow_fixture.cpp"
