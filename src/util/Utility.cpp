namespace knot {}
