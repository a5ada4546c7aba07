#pragma once

class QQmlEngine;

// Hands this test process's navigator, overlays, catalogs and app lock to an
// engine that the composition root does not attach, as the root does for the
// application's window: the module's singletons and the widgets read them from
// the engine's WidgetServices. What the test already put there stays.
void attachAppObjects(QQmlEngine& engine);
