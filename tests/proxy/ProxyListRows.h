#pragma once

#include "proxy/ProxyList.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// A proxy list as plain (address, port) rows, for comparing lists in tests.
using Rows = std::vector<std::pair<std::string, std::string>>;

// The rows of a list; on the way it checks that every row's proxy text is address ":" port.
inline Rows RowsOf(const veltrane::ProxyList& list)
{
    Rows rows;
    for (std::size_t row = 0; row < list.size(); ++row) {
        rows.emplace_back(list.address(row), list.port(row));
        EXPECT_EQ(list.proxyText(row), rows.back().first + ":" + rows.back().second);
        EXPECT_EQ(list.proxyTextView(row), list.proxyText(row));
    }
    return rows;
}

inline veltrane::ProxyList ListOf(const Rows& rows)
{
    veltrane::ProxyList list;
    for (const auto& [address, port] : rows)
        list.append(address, port);
    return list;
}
