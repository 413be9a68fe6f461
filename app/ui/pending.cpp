// Handlers whose windows and features come next; bound now so that the layouts load whole.
#include "app/handlers.h"
#include "app/countdown.h"

void OnNewClick() {}
void OnModifyClick() {}
void OnDeleteClick() {}
void OnReminderButtonClick() {}
void OnReminderCreated() {}
void OnReminderMoved() {}
void OnReminderClosing() {}
void OnMusicBoxClick() {}
void OnUpdateLogClick() {}
void OnUpdateLogMoved() {}
void OnAboutClick() {}
void OnAboutCloseClick() {}
void OnBannerClick() {}
void OnHomePageClick() {}
