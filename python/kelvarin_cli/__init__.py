"""Command-line tool for the kelvarin signature module."""
