// The rows of the SDK's lists lay out for the width their table gives them: what ends a
// row keeps its place at the row's right end on a phone held upright and on a turned
// one, where the table is twice as wide.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "sdk/ZUGAMESDK/TCPay/TCPayCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCActivityCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCGiftCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCServerCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuBillCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuMyCouponCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuSuNameCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCUserMsgCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCWelfareVipCell.h"

namespace OMSA_UNITY_ID {

// A row and the view at its right end.
struct RowEnd {
    std::shared_ptr<oskit::TableViewCell> row;
    const oskit::View* end;
};

template <class Cell, class Of>
std::function<RowEnd()> rowEnd(Of of) {
    return [of] {
        auto cell = std::make_shared<Cell>();
        return RowEnd{cell, &of(*cell)};
    };
}

TEST(ListRows, WhatEndsARowStaysAtTheRightEndOfItsTable) {
    struct Case {
        const char* row;
        std::function<RowEnd()> make;
        double gap;  // from the view's right end to the row's
    };
    const Case cases[] = {
        {"pay way", rowEnd<TCPayCell>([](TCPayCell& c) -> oskit::View& { return c.statusBtn(); }), 25},
        {"activity", rowEnd<TCActivityCell>([](TCActivityCell& c) -> oskit::View& { return *c.picView(); }), 27},
        {"gift", rowEnd<TCGiftCell>([](TCGiftCell& c) -> oskit::View& { return *c.btn(); }), 45},
        {"server", rowEnd<TCServerCell>([](TCServerCell& c) -> oskit::View& { return *c.statusL(); }), 20},
        {"bill", rowEnd<TCSuBillCell>([](TCSuBillCell& c) -> oskit::View& { return *c.numL(); }), 23},
        {"voucher", rowEnd<TCSuCouponCell>([](TCSuCouponCell& c) -> oskit::View& { return *c.manL(); }), 25},
        {"my voucher", rowEnd<TCSuMyCouponCell>([](TCSuMyCouponCell& c) -> oskit::View& { return *c.timeL(); }), 25},
        {"sub-account", rowEnd<TCSuSuNameCell>([](TCSuSuNameCell& c) -> oskit::View& { return *c.btn(); }), 45},
        {"message", rowEnd<TCUserMsgCell>([](TCUserMsgCell& c) -> oskit::View& { return *c.timeL(); }), 10},
        {"VIP level", rowEnd<TCWelfareVipCell>([](TCWelfareVipCell& c) -> oskit::View& { return c.moneyL(); }), 0},
    };
    for (const Case& c : cases) {
        for (const double width : {343.0, 375.0, 844.0}) {
            SCOPED_TRACE(std::string(c.row) + " in a row " + std::to_string(int(width)) + " wide");
            const RowEnd r = c.make();
            // As the table lays out its rows.
            r.row->setFrame({0, 0, width, 100});
            r.row->contentView()->setFrame(r.row->bounds());
            const double right = r.end->convertToRoot({r.end->bounds().width, 0}).x;
            EXPECT_DOUBLE_EQ(right, width - c.gap);
        }
    }
}

}  // namespace OMSA_UNITY_ID
