#pragma once

#include "screen/notification/notice_popup_model.h"

// The notice popups' services on this engine's configuration.
NoticeServices noticeServices();
