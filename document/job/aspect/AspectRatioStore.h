#pragma once
// AspectRatioStore: the job's aspect ratios, image trims and head guides per
// image type, read from every scope that applies to the open job and saved
// at job level. Implements AspectRatioOps; the rest of the job's
// operations are the other job stores'.
#include "document/job/aspect/AspectRatioSettings.h"
#include "document/job/JobOps.h"
#include "document/sql/SqlStore.h"

class AspectRatioStore : public AspectRatioOps, protected SqlStore {
public:
    explicit AspectRatioStore(StoreContext& context);
    // Empties the store's caches of the open job (part of the job-state reset).
    void ResetState();

    const AspectRatioSettings& GetAspectRatioSettings(int imageType) override;
    void SetAspectRatioSettings(int imageType, const AspectRatioSettings& settings) override;
    void LoadAspectRatioSettings(int imageType, AspectRatioSettings& settings, int seasonId, int workspaceId,
                                 int accountId, int jobId);
    void SaveAspectRatioSettings(int imageType, const AspectRatioSettings& settings, int seasonId, int workspaceId,
                                 int accountId, int jobId);

private:
    AspectRatioStoreState m_aspectRatios;
};
