/* Numbers of the ticker's resources, shared by marquella.rc and the Win32 code. The numbers are
   fixed: other programs and older installations know the strings and pictures by them. Kept
   plain C preprocessor so that wrc and the compilers read the same file. */
#ifndef MARQUELLA_RESOURCE_H
#define MARQUELLA_RESOURCE_H

/* Icons (16 x 16, 16 colours). */
#define IDI_APP               100 /* window class icon; the about box */
#define IDI_TRAY              101 /* notification-area icon */

/* Bitmaps. */
#define IDB_LOGO              105 /* 109 x 13, drawn at the strip's right end */
#define IDB_BULLET            106 /* 13 x 13 */
#define IDB_SEPARATOR         109 /* 34 x 13, slanted stroke before every headline */
#define IDB_GROUP_OPEN        113 /* 16 x 16, sources organizer: group open */
#define IDB_GROUP_CLOSED      114 /* 16 x 16, sources organizer: group closed */

/* String table. Texts 5, 9 and 18 carry "%s" where the support e-mail address goes. */
#define IDS_TITLE             1  /* window title */
#define IDS_CLASS_NAME        2  /* window class name */
#define IDS_REGIONAL_WARNING  3
#define IDS_REGIONAL_CAPTION  4
#define IDS_NO_SERVER         5
#define IDS_NO_SERVER_CAPTION 6
#define IDS_NO_WINSOCK        7
#define IDS_NO_WINSOCK_CAPTION 8
#define IDS_NO_CONNECT        9
#define IDS_NO_CONNECT_CAPTION 10
#define IDS_NO_SOCKET         11
#define IDS_NO_SOCKET_CAPTION 12
#define IDS_NEW_VERSION       13 /* "%u.%u.%u.%u" of the announced version */
#define IDS_NEW_VERSION_CAPTION 14
#define IDS_NO_NEWS           16
#define IDS_TRAY_TIP          17
#define IDS_NO_PROXY          18
#define IDS_NO_PROXY_CAPTION  19
#define IDS_BAD_PROXY_CAPTION 20
#define IDS_BAD_PROXY         21
#define IDS_RESTART_CAPTION   22
#define IDS_RESTART           23
#define IDS_CHANNEL_UNAVAILABLE 36

/* Window messages between the instances and within the strip. */
#define WM_APP_TRAY_CALLBACK  0x8001 /* WM_APP + 1 */
#define WM_APP_CLOSE_REQUEST  0x8002 /* WM_APP + 2 */

#endif
