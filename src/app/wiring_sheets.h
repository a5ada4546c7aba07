#pragma once

class KeystoreFileContext;
struct PasswordSheetServices;
struct SendSheetServices;
struct WalletSheetServices;

// The send sheet's services on this engine's configuration.
SendSheetServices sendSheetServices();
// The password sheet's: the device-unlock store of this configuration.
PasswordSheetServices passwordSheetServices();
// The keystore selector's and the recipient picker's: the configuration's tables.
WalletSheetServices walletSheetServices();

// The keystore file flows (import, export, backup) on the window: its overlays,
// file picker, app lock and the password sheet. One per engine.
KeystoreFileContext& windowKeystoreFileContext();
