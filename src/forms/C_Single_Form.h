#pragma once
// A free-standing screen (the cheque printing screen): the root form with the
// Enter-key rules of the data screens. Enter in a grid moves to the next
// column; in any other control (a memo too) it moves to the next control.

#include "forms/C_Global_Form.h"

namespace kovra::forms {

class TF_Single_Form : public TF_Global_Form {
    Q_OBJECT
public:
    explicit TF_Single_Form(QWidget* parent = nullptr);
};

}  // namespace kovra::forms
