// The last host call of an import, on its composition.
#include "model/vlm_importer.h"
#include "services/verification.h"

namespace vlm {

ZvErr Vlm_Importer::FinishImport() {
    if (composition_ == nullptr) {
        VLM_REPORT_INVALID("Velmora Import:FinishImport: invalid parameter.");
        return kZvErrBadParameter;
    }
    return suites_->item->FinishImport(composition_, 1, 0);
}

}  // namespace vlm
