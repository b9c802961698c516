import { describe, expect, it } from 'vitest';
import { findLinks } from './links';

describe('findLinks', () => {
  it.each([
    ['see https://example.org/a).', [['https://example.org/a', 4]]],
    [
      '(http://ex.com/x] and http://b.co/?q=1!',
      [
        ['http://ex.com/x', 1],
        ['http://b.co/?q=1', 22],
      ],
    ],
    ['HTTPS://EXAMPLE.ORG', [['HTTPS://EXAMPLE.ORG', 0]]],
    ['http://abcd', []], // 11 characters
    ['http://abcde', [['http://abcde', 0]]], // 12 characters
    ['http://abc', []],
    ['xhttp://example.org', []],
    ['<https://example.org/p>', [['https://example.org/p', 1]]],
    ['a "https://example.org/q" b', [['https://example.org/q', 3]]],
    ['no address here, only http:/ half', []],
  ])('%j', (text, expected) => {
    expect(findLinks(text).map((link) => [link.url, link.start])).toEqual(expected);
  });

  it('gives the end of each range', () => {
    const [link] = findLinks('go to https://example.org/x, now');
    expect(link).toEqual({ start: 6, end: 27, url: 'https://example.org/x' });
  });
});
