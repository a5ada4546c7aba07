import QtQuick

// The window of the application.
MainMaterialApp {}
