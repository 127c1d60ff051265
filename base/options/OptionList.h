#pragma once
// The options kept in the profile, one line each:
//
//   X(Kind, Member, Section, "Key", default, Write)
//
// Kind says how the profile text is read and written (OptionKinds.h): Bool
// (an integer, true when not 0; written 1 or 0), Int, UpTo<N> (an int whose
// value above N, taken as unsigned, reads as 0), Text, Size (a decimal
// number, one not above 0 reads as 11.0; written "%.1f"), Char (the first
// character of a text), Percent (a fraction stored as a whole percent).
// Section is Settings or QueueStatistics. Write says what Save does:
// Always, Never, UnlessEmpty / UnlessZero (an empty text or a 0 deletes
// the key, so the default returns at the next start).
//
// A new option is one line in the list it belongs to; COptions gets a
// member of that name, and Load and Save handle its key.

// The values that the Options sheet edits as one block, in this order.
#define QUENVAR_SHEET_OPTIONS(X)                                                                                       \
    X(Bool, UseMetricUnits, Settings, "UseMetricUnits", false, Always)                                                 \
    X(Size, ViewSizeWidth, Settings, "ViewSizeWidth", 11.0, Always)                                                    \
    X(Size, ViewSizeHeight, Settings, "ViewSizeHeight", 11.0, Always)                                                  \
    X(Text, EditImageEXE, Settings, "EditImageEXE", QString(), Always)                                                 \
    X(UpTo<1>, EditImageFormat, Settings, "EditImageFormat", 0, Always)                                                \
    X(Bool, ViewImageTags, Settings, "ViewImageTags", false, Always)                                                   \
    X(Bool, ViewImageTagExt, Settings, "ViewImageTagExt", true, Always)                                                \
    X(Bool, ViewImageTagged, Settings, "ViewImageTagged", true, Always)                                                \
    X(Bool, ClickImageOnOff, Settings, "ClickImageOnOff", true, Always)                                                \
    X(Bool, SolidARLines, Settings, "SolidARLines", false, Always)                                                     \
    X(Bool, QueueResetCopies, Settings, "QueueResetCopies", true, Always)                                              \
    X(Bool, QueueViewPreview, Settings, "QueueViewPreview", true, Always)                                              \
    X(Bool, QueueViewOthers, Settings, "QueueViewOthers", false, Always)                                               \
    X(Bool, QueueFollowObject, Settings, "QueueFollowObject", false, Always)                                           \
    X(Bool, ImagesCorrectSpins, Settings, "ImagesCorrectSpins", false, Always)                                         \
    X(Bool, ImagesCorrectDirectionKeys, Settings, "ImagesCorrectDirectionKeys", false, Always)                         \
    X(Bool, ImagesCorrectUseKbd, Settings, "ImagesCorrectUseKbd", false, Always)                                       \
    X(UpTo<12>, ImagesCorrect0, Settings, "ImagesCorrect0", 8, UnlessZero)                                             \
    X(UpTo<12>, ImagesCorrect1, Settings, "ImagesCorrect1", 2, UnlessZero)                                             \
    X(UpTo<12>, ImagesCorrect2, Settings, "ImagesCorrect2", 4, UnlessZero)                                             \
    X(UpTo<12>, ImagesCorrect3, Settings, "ImagesCorrect3", 6, UnlessZero)                                             \
    X(UpTo<12>, ImagesCorrect4, Settings, "ImagesCorrect4", 1, UnlessZero)                                             \
    X(UpTo<12>, ImagesCorrect5, Settings, "ImagesCorrect5", 3, UnlessZero)                                             \
    X(UpTo<12>, ImagesCorrect6, Settings, "ImagesCorrect6", 5, UnlessZero)                                             \
    X(UpTo<12>, ImagesCorrect7, Settings, "ImagesCorrect7", 0, UnlessZero)                                             \
    X(UpTo<12>, ImagesCorrect8, Settings, "ImagesCorrect8", 10, UnlessZero)                                            \
    X(UpTo<12>, ImagesCorrect9, Settings, "ImagesCorrect9", 12, UnlessZero)                                            \
    X(UpTo<12>, ImagesCorrectDivide, Settings, "ImagesCorrectDivide", 9, UnlessZero)                                   \
    X(UpTo<12>, ImagesCorrectMultiply, Settings, "ImagesCorrectMultiply", 11, UnlessZero)                              \
    X(UpTo<12>, ImagesCorrectMinus, Settings, "ImagesCorrectMinus", 0, UnlessZero)                                     \
    X(UpTo<12>, ImagesCorrectPlus, Settings, "ImagesCorrectPlus", 0, UnlessZero)                                       \
    X(UpTo<12>, ImagesCorrectDot, Settings, "ImagesCorrectDot", 7, UnlessZero)                                         \
    X(Bool, ImagesCorrectUseDevice, Settings, "ImagesCorrectUseDevice", false, Always)                                 \
    X(Bool, ImagesCorrectUseFaceDetect, Settings, "ImagesCorrectUseFaceDetect", true, Always)

// The database connection as the connect dialog stores it (the password is
// kept apart, see PasswordStore.h).
#define QUENVAR_CONNECTION_OPTIONS(X)                                                                                  \
    X(Text, SqlHost, Settings, "SQL/Host", QString(), UnlessEmpty)                                                     \
    X(Text, SqlUsername, Settings, "SQL/Username", QString(), UnlessEmpty)                                             \
    X(Text, SqlDbName, Settings, "SQL/DbName", QStringLiteral("brevamont"), UnlessEmpty)

// Every other option.
#define QUENVAR_OPTIONS(X)                                                                                             \
    X(Text, FilesPath, Settings, "FilesPath", QString(), Always)                                                       \
    X(Int, GroupBy, QueueStatistics, "GroupBy", 0, Always)                                                             \
    X(Bool, All, QueueStatistics, "All", false, Always)                                                                \
    X(Text, ExportPath, QueueStatistics, "ExportPath", QString(), Always)                                              \
    X(Int, QueueFilterDays, QueueStatistics, "QueueFilterDays", 7, Always)                                             \
    X(Int, DefaultDraftSize, Settings, "DefaultDraftSize", 524288, Always)                                             \
    X(Bool, ResizeDraftOnly, Settings, "ResizeDraftOnly", false, Always)                                               \
    X(UpTo<6>, ImagesFilter, Settings, "ImagesFilter", 0, Always)                                                      \
    X(Bool, ImagesFilterUsingPrimary, Settings, "ImagesFilterUsingPrimary", false, Always)                             \
    X(Bool, ImagesFilterUsingPoses, Settings, "ImagesFilterUsingPoses", false, Always)                                 \
    X(Text, ImagesFilterUsingPose, Settings, "ImagesFilterUsingPose", QString(), Always)                               \
    X(Bool, ImagesFilterNot, Settings, "ImagesFilterNot", false, Always)                                               \
    X(Bool, ImagesFilterDefault, Settings, "ImagesFilterDefault", false, Always)                                       \
    X(Int, ImagesFilterMatched, Settings, "ImagesFilterMatched", 0, Always)                                            \
    X(UpTo<5>, MatchFilter, Settings, "MatchFilter", 0, Always)                                                        \
    X(UpTo<4>, OrdersFilter, Settings, "OrdersFilter", 0, Always)                                                      \
    X(UpTo<2>, OrdersSort, Settings, "OrdersSort", 0, Always)                                                          \
    X(Bool, OrdersSortDescending, Settings, "OrdersSortDescending", false, Always)                                     \
    X(Bool, OrdersShowCompleted, Settings, "OrdersShowCompleted", false, Always)                                       \
    X(Text, OrdersExportPath, Settings, "Orders Export Path", QString(), Always)                                       \
    X(Bool, OrdersExportSemicolon, Settings, "Orders Export Semicolon", false, Always)                                 \
    X(UpTo<2>, OrdersQueue, Settings, "OrdersQueue", 1, Always)                                                        \
    X(Bool, OrdersOrdersOpenCustomerEdit, Settings, "OrdersOrdersOpenCustomerEdit", false, Always)                     \
    X(Bool, CheckPreOrders, Settings, "CheckPreOrders", false, Always)                                                 \
    X(Bool, HasOrderedQueue, Settings, "HasOrderedQueue", true, Always)                                                \
    X(Bool, HasOrderedQueueAny, Settings, "HasOrderedQueueAny", true, Always)                                          \
    X(Bool, HasOrderedOrder, Settings, "HasOrderedOrder", false, Always)                                               \
    X(Bool, HasOrderedOrderPack, Settings, "HasOrderedOrderPack", true, Always)                                        \
    X(Text, HasOrderedOrderPackIgnore, Settings, "HasOrderedOrderPackIgnore", QString(), Always)                       \
    X(Bool, HasOrderedOrderComposite, Settings, "HasOrderedOrderComposite", false, Always)                             \
    X(Bool, HasOrderedOrderGroup, Settings, "HasOrderedOrderGroup", false, Always)                                     \
    X(Bool, PagePopup, Settings, "PagePopup", false, Always)                                                           \
    X(Bool, FileOnNew, Settings, "FileOnNew", false, Never)                                                            \
    X(Char, PrintSectionChar, Settings, "PrintSectionChar", QChar('^'), Never)                                         \
    X(Char, PrintIndexChar, Settings, "PrintIndexChar", QChar('#'), Never)                                             \
    X(Bool, FilterTemplates, Settings, "FilterTemplates", false, Always)                                               \
    X(Bool, MatchTableLocked, Settings, "MatchTableLocked", false, Always)                                             \
    X(Bool, MatchTableSlide, Settings, "MatchTableSlide", false, Always)                                               \
    X(Bool, PrimaryIsFirst, Settings, "PrimaryIsFirst", false, Always)                                                 \
    X(Bool, MonitorMismatched, Settings, "MonitorMismatched", false, Always)                                           \
    X(Text, UnphotographedPath, Settings, "UnphotographedPath", QString(), Always)                                     \
    X(Int, PrimatteSpillSuppressColor, Settings, "Primatte/SpillSuppressColor", 8355711, Always)                       \
    X(Bool, MonitorTemplatePaths, Settings, "MonitorTemplatePaths", true, Never)                                       \
    X(Text, YxoPortalUrl, Settings, "YxoPortalUrl", QString(), UnlessEmpty)                                            \
    X(Text, YxoPortalUsername, Settings, "YxoPortalUsername", QString(), UnlessEmpty)                                  \
    X(Text, YxoPortalQuenvarer, Settings, "YxoPortalQuenvarer", QString(), UnlessEmpty)                                \
    X(Bool, YxoPortalEnableRefresh, Settings, "YxoPortalEnableRefresh", true, Always)                                  \
    X(Bool, YxoPortalHoldNotes, Settings, "YxoPortalHoldNotes", false, Always)                                         \
    X(Text, YxoPortalCaFile, Settings, "YxoPortalCaFile", QString(), Never)                                            \
    X(Text, YxoPortalTrustedHost, Settings, "YxoPortalTrustedHost", QString(), UnlessEmpty)                            \
    X(Text, YxoPortalTrustedSha256, Settings, "YxoPortalTrustedSha256", QString(), UnlessEmpty)                        \
    X(Int, YxoPortalMaxReplyBytes, Settings, "YxoPortalMaxReplyBytes", 32 * 1024 * 1024, Never)                        \
    X(Int, YxoPortalTimeoutMs, Settings, "YxoPortalTimeoutMs", 60000, Never)                                           \
    X(Int, YxoPortalDeadlineMs, Settings, "YxoPortalDeadlineMs", 300000, Never)                                        \
    X(Text, EmailFromName, Settings, "EmailFromName", QString(), UnlessEmpty)                                          \
    X(Text, EmailFromAddress, Settings, "EmailFromAddress", QString(), UnlessEmpty)                                    \
    X(Text, EmailBccAddress, Settings, "EmailBccAddress", QString(), UnlessEmpty)                                      \
    X(Text, S3Endpoint, Settings, "S3Endpoint", QStringLiteral("https://s3.amazonaws.com"), UnlessEmpty)               \
    X(Int, S3UploadDeadlineMs, Settings, "S3UploadDeadlineMs", 300000, Never)                                          \
    X(Int, PictureLimitMegapixels, Settings, "PictureLimitMegapixels", 400, Never)                                     \
    X(Int, SqlLastOpenSeason, Settings, "SQL/LastOpenSeason", 0, UnlessZero)                                           \
    X(Int, SqlLastOpenWorkspace, Settings, "SQL/LastOpenWorkspace", 0, UnlessZero)                                     \
    X(Int, SqlLastOpenAccount, Settings, "SQL/LastOpenAccount", 0, UnlessZero)                                         \
    X(Bool, JobIndependentFromFrom, Settings, "JobIndependentFromFrom", false, Always)                                 \
    X(Bool, JobSentToSQL, Settings, "JobSentToSQL", false, Always)                                                     \
    X(Int, JobAutoRefresh, Settings, "JobAutoRefresh", 0, Never)                                                       \
    X(Bool, ExportToVRXIncludeImages, Settings, "ExportToVRXIncludeImages", true, Always)                              \
    X(Bool, ExportToVRXIncludeOrders, Settings, "ExportToVRXIncludeOrders", true, Always)                              \
    X(Bool, ExportToVRXIncludeOffer, Settings, "ExportToVRXIncludeOffer", false, Always)                               \
    X(Bool, FaceDetailsOn, Settings, "FaceDetailsOn", false, Never)                                                    \
    X(Bool, FaceLinesOn, Settings, "FaceLinesOn", true, Always)                                                        \
    X(Percent, FaceCaptureScoreThreshold, Settings, "FaceCaptureScoreThreshold", 0.6, Never)                           \
    X(Percent, FaceCaptureScoreThreshold1, Settings, "FaceCaptureScoreThreshold1", 0.5, Never)                         \
    X(Percent, FaceCaptureScoreThreshold2, Settings, "FaceCaptureScoreThreshold2", 0.4, Never)                         \
    X(Percent, FaceCaptureRemoveSmaller, Settings, "FaceCaptureRemoveSmaller", 0.2, Never)                             \
    X(Percent, FaceCaptureRemoveMaxPitch, Settings, "FaceCaptureRemoveMaxPitch", 20.0 / 180, Never)                    \
    X(Percent, FaceCaptureRemoveMaxYaw, Settings, "FaceCaptureRemoveMaxYaw", 15.0 / 180, Never)                        \
    X(Percent, FaceCaptureRemoveMaxRoll, Settings, "s_FaceCaptureRemoveMaxRoll", 12.5 / 180, Never)                    \
    X(Percent, FaceTemplateSame, Settings, "FaceTemplateSame", 0.9, Never)                                             \
    X(Percent, FaceCaptureIgnoreSmaller, Settings, "FaceCaptureIgnoreSmaller", 0.5, Never)                             \
    X(Percent, FaceEyesClosed, Settings, "FaceEyesClosed", 0.1, Never)                                                 \
    X(Bool, CorrectTemplateHolePlacement, Settings, "CorrectTemplateHolePlacement", false, Always)                     \
    X(Text, DesignsReportPath, Settings, "DesignsReportPath", QString(), Always)
