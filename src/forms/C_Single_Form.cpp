/*
 * Names the single form and installs the same grid-mode Enter filter the print form uses.
 */
#include "forms/C_Single_Form.h"

#include "forms/forms_comum.h"

namespace kovra::forms {

TF_Single_Form::TF_Single_Form(QWidget* parent) : TF_Global_Form(parent)
{
    setObjectName(QStringLiteral("F_Single_Form"));
    TeclaEnter = new FiltroEnter(this, FiltroEnter::Modo::Grade, false);
}

}  // namespace kovra::forms
