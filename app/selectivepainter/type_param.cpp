/*
 * Clears the image and texture settings itself, then leaves the rest to Reset.
 */
#include "selectivepainter/type_param.h"

void SSePa_TypeParam::ResetAll()
{
    strCOM_ImagePath.clear();
    bCOM_Tiling = false;
    bCOM_AutoAspect = false;
    iCOM_OriginalWidth = 0;
    iCOM_OriginalHeight = 0;
    iTXT_TextureIdx = -1;
    Reset();
}
