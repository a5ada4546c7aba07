#pragma once

class KeystoreFileContext;

// The keystore file flows (import, export, backup) on the window: its overlays,
// file picker, app lock and the password sheet. One per engine.
KeystoreFileContext& windowKeystoreFileContext();
