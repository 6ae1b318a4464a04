/*
 * Numbers the window messages in one unbroken run from WM_USER + 1, so that a single handler can
 * tell them apart; a new one needs an unused offset.
 */
#pragma once
// Window messages that the engine, the console and the messaging adaptors post to each other.
#include "platform/Messages.h"

// TqzTrayIcon::kCallbackMessage has this same number, so one handler cannot serve both.
constexpr UINT WM_IM_MESSAGE_RECEIVED = WM_USER + 1;
constexpr UINT WM_IM_LINK_DOWN = WM_USER + 2;
constexpr UINT WM_IM_CHAT_ENABLE = WM_USER + 3;
constexpr UINT WM_IM_LOGGED_IN = WM_USER + 4;
constexpr UINT WM_IM_LOGGED_OUT = WM_USER + 5;
constexpr UINT WM_IM_LOGIN_FAILED = WM_USER + 6;
constexpr UINT WM_ENGINE_CONNECTION_LOST = WM_USER + 7;
constexpr UINT WM_SHOW_USER_FORWARDING = WM_USER + 8;
constexpr UINT WM_IM_RELOAD_SERVERS = WM_USER + 9;
constexpr UINT WM_IM_PRESENCE_CHANGED = WM_USER + 10;
constexpr UINT WM_IM_PRESENCE_REFRESH = WM_USER + 11;
constexpr UINT WM_ENTER_AUTH_CODE = WM_USER + 12;
constexpr UINT WM_ENTER_ACCOUNT_CODE = WM_USER + 13;
constexpr UINT WM_CLOSE_CODE_PROMPT = WM_USER + 14;
constexpr UINT WM_UPDATE_AVAILABLE = WM_USER + 15;
constexpr UINT WM_TRAY_NOTIFY = 33269;
