#pragma once

#include <memory>

#include "app/wiring_links.h"
#include "screen/notification/notice_popup_model.h"

// The notice popups' services on this engine's configuration; their links go
// through the engine's link routing.
NoticeServices noticeServices(std::shared_ptr<link_wiring::LinkRouting> links);
